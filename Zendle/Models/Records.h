// The stored records of the note store: notes (also journal entries, to-do lists and calendar
// notes) and the images of notes, with the protocols through which the rest of the system reads
// and writes them.
//
// A record is detached (a free copy any thread may hold) or managed (read through a store handle
// and bound to that handle's thread). A managed record here is a snapshot of the stored row taken
// when it was read, plus the handle's object, so that it can be deleted or tested for
// invalidation; changes to its fields stay in memory until a detached copy is written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"
#include "platform/objectstore/ObjectStore.h"

namespace zendle {

// Whole seconds since 1970 of the clock's now, the fraction cut off toward zero.
std::int64_t nowSecs();
// Whole seconds since 1970 of a time point, the fraction cut off toward zero.
std::int64_t wholeSecs(const fnd::Date& date);

// The note type texts.
namespace NoteType {
inline constexpr const char* note = "note";
inline constexpr const char* journal = "journal";
inline constexpr const char* todo = "todo";
inline constexpr const char* calendar = "calendar";
inline constexpr const char* contact = "contact";
inline constexpr const char* wechat = "wechat";
inline constexpr const char* weibo = "weibo";
inline constexpr const char* facebook = "facebook";
inline constexpr const char* twitter = "twitter";
inline constexpr const char* email = "email";
inline constexpr const char* message = "message";
}  // namespace NoteType

// The to-do selector of queries; never stored.
enum class TodoState { none, unfinished, finished, repeating };

// ---- Protocols: every requirement is a readable and writable property ----

class BaseObj {
public:
    virtual ~BaseObj() = default;
    virtual const std::string& id() const = 0;
    virtual void setId(std::string v) = 0;
    virtual std::int64_t createDate() const = 0;
    virtual void setCreateDate(std::int64_t v) = 0;
    virtual std::int64_t update() const = 0;
    virtual void setUpdate(std::int64_t v) = 0;
    virtual std::int64_t deleteDate() const = 0;
    virtual void setDeleteDate(std::int64_t v) = 0;
    virtual fnd::Date date() const = 0;
    virtual void setDate(fnd::Date v) = 0;
    virtual const std::u16string& title() const = 0;
    virtual void setTitle(std::u16string v) = 0;
    virtual const std::string& meta() const = 0;
    virtual void setMeta(std::string v) = 0;
};

class DataObj {
public:
    virtual ~DataObj() = default;
    virtual std::int64_t dataUpdate() const = 0;
    virtual void setDataUpdate(std::int64_t v) = 0;
    virtual const std::string& dataFileName() const = 0;
    virtual void setDataFileName(std::string v) = 0;
    virtual const std::optional<std::string>& data() const = 0;  // bytes
    virtual void setData(std::optional<std::string> v) = 0;
};

class LocationObj {
public:
    virtual ~LocationObj() = default;
    virtual double lat() const = 0;
    virtual void setLat(double v) = 0;
    virtual double long_() const = 0;  // "long" is a keyword
    virtual void setLong(double v) = 0;
    virtual const std::u16string& location() const = 0;
    virtual void setLocation(std::u16string v) = 0;
    virtual const std::u16string& weather() const = 0;
    virtual void setWeather(std::u16string v) = 0;
};

class MediaObj;

class NoteObj : public virtual BaseObj, public virtual DataObj, public virtual LocationObj {
public:
    virtual fnd::Date endDate() const = 0;
    virtual void setEndDate(fnd::Date v) = 0;
    virtual const std::string& type() const = 0;
    virtual void setType(std::string v) = 0;
    virtual const std::u16string& summary() const = 0;
    virtual void setSummary(std::u16string v) = 0;
    virtual const std::u16string& text() const = 0;
    virtual void setText(std::u16string v) = 0;
    virtual double fontSize() const = 0;
    virtual void setFontSize(double v) = 0;
    virtual const std::u16string& tags() const = 0;
    virtual void setTags(std::u16string v) = 0;
    virtual bool isDone() const = 0;
    virtual void setIsDone(bool v) = 0;
    virtual const std::string& seriesID() const = 0;
    virtual void setSeriesID(std::string v) = 0;
    virtual const std::u16string& repeatRule() const = 0;
    virtual void setRepeatRule(std::u16string v) = 0;
    virtual const std::string& repeatMeta() const = 0;
    virtual void setRepeatMeta(std::string v) = 0;
    virtual const std::string& mediaIDs() const = 0;
    virtual void setMediaIDs(std::string v) = 0;

    // The ids of the note's images: mediaIDs split at ",", blank pieces dropped.
    std::vector<std::string> mediaIDList() const;
    // mediaIDs = the ids joined with "," (empty list: empty text).
    void setMediaIDList(const std::vector<std::string>& ids);
    void setMedias(const std::vector<const MediaObj*>& medias);
    // Appends the medium's id unless listed; true when it was added.
    bool addMedia(const MediaObj& media);
    // Removes the first occurrence of the id; nothing when it is not listed.
    void removeMedia(const std::string& mediaID);
};

class MediaObj : public virtual BaseObj, public virtual DataObj, public virtual LocationObj {
public:
    virtual const std::string& noteID() const = 0;
    virtual void setNoteID(std::string v) = 0;
    virtual double x() const = 0;
    virtual void setX(double v) = 0;
    virtual double y() const = 0;
    virtual void setY(double v) = 0;
    virtual double width() const = 0;
    virtual void setWidth(double v) = 0;
    virtual double height() const = 0;
    virtual void setHeight(double v) = 0;
    virtual const std::string& type() const = 0;
    virtual void setType(std::string v) = 0;
    virtual const std::string& thumb() const = 0;  // bytes
    virtual void setThumb(std::string v) = 0;

    // Record infos and names for the cloud (see RecordNames.cpp).
    std::string metaRecordInfo() const;
    std::string dataRecordInfo() const;
    std::pair<std::string, std::string> recordNames(std::optional<std::int64_t> overrideUpdate = std::nullopt) const;
};

// ---- Records ----

class BaseR : public virtual BaseObj, public virtual DataObj, public virtual LocationObj {
public:
    static constexpr const char* className = "BaseR";
    BaseR();  // every field at its default; id, createDate, update and date read the clock

    const std::string& id() const override { return id_; }
    void setId(std::string v) override { id_ = std::move(v); }
    std::int64_t createDate() const override { return createDate_; }
    void setCreateDate(std::int64_t v) override { createDate_ = v; }
    std::int64_t update() const override { return update_; }
    void setUpdate(std::int64_t v) override { update_ = v; }
    std::int64_t deleteDate() const override { return deleteDate_; }
    void setDeleteDate(std::int64_t v) override { deleteDate_ = v; }
    fnd::Date date() const override { return date_; }
    void setDate(fnd::Date v) override { date_ = v; }
    const std::u16string& title() const override { return title_; }
    void setTitle(std::u16string v) override { title_ = std::move(v); }
    const std::string& meta() const override { return meta_; }
    void setMeta(std::string v) override { meta_ = std::move(v); }
    std::int64_t dataUpdate() const override { return dataUpdate_; }
    void setDataUpdate(std::int64_t v) override { dataUpdate_ = v; }
    const std::string& dataFileName() const override { return dataFileName_; }
    void setDataFileName(std::string v) override { dataFileName_ = std::move(v); }
    const std::optional<std::string>& data() const override { return data_; }
    void setData(std::optional<std::string> v) override { data_ = std::move(v); }
    double lat() const override { return lat_; }
    void setLat(double v) override { lat_ = v; }
    double long_() const override { return long__; }
    void setLong(double v) override { long__ = v; }
    const std::u16string& location() const override { return location_; }
    void setLocation(std::u16string v) override { location_ = std::move(v); }
    const std::u16string& weather() const override { return weather_; }
    void setWeather(std::u16string v) override { weather_ = std::move(v); }

    // Managed: read through a store handle (the handle's object is kept).
    bool isManaged() const { return managed_.has_value(); }
    // Managed and deleted, or its handle invalidated; false for a detached record.
    bool isInvalidated() const { return managed_ && managed_->isInvalidated(); }
    const std::optional<odb::Object>& managedObject() const { return managed_; }

protected:
    // Stored fields of the base as values (data is never stored).
    void writeBase(fnd::ValueDict& d) const;
    void readBase(const fnd::ValueDict& d);
    void clearManaged() { managed_.reset(); }
    void setManaged(odb::Object o) { managed_ = std::move(o); }

private:
    std::string id_;
    std::int64_t createDate_ = 0;
    std::int64_t update_ = 0;
    std::int64_t deleteDate_ = 0;
    fnd::Date date_;
    std::u16string title_;
    std::string meta_;
    std::int64_t dataUpdate_ = 0;
    std::string dataFileName_;
    std::optional<std::string> data_;
    double lat_ = 0, long__ = 0;
    std::u16string location_, weather_;
    std::optional<odb::Object> managed_;
};

class MediaR;

class NoteR final : public BaseR, public NoteObj {
public:
    static constexpr const char* className = "NoteR";
    NoteR() = default;

    fnd::Date endDate() const override { return endDate_; }
    void setEndDate(fnd::Date v) override { endDate_ = v; }
    const std::string& type() const override { return type_; }
    void setType(std::string v) override { type_ = std::move(v); }
    const std::u16string& summary() const override { return summary_; }
    void setSummary(std::u16string v) override { summary_ = std::move(v); }
    const std::u16string& text() const override { return text_; }
    void setText(std::u16string v) override { text_ = std::move(v); }
    double fontSize() const override { return fontSize_; }
    void setFontSize(double v) override { fontSize_ = v; }
    const std::u16string& tags() const override { return tags_; }
    void setTags(std::u16string v) override { tags_ = std::move(v); }
    bool isDone() const override { return isDone_; }
    void setIsDone(bool v) override { isDone_ = v; }
    const std::string& seriesID() const override { return seriesID_; }
    void setSeriesID(std::string v) override { seriesID_ = std::move(v); }
    const std::u16string& repeatRule() const override { return repeatRule_; }
    void setRepeatRule(std::u16string v) override { repeatRule_ = std::move(v); }
    const std::string& repeatMeta() const override { return repeatMeta_; }
    void setRepeatMeta(std::string v) override { repeatMeta_ = std::move(v); }
    const std::string& mediaIDs() const override { return mediaIDs_; }
    void setMediaIDs(std::string v) override { mediaIDs_ = std::move(v); }

    // No title, text or media ids once trimmed with special characters removed.
    virtual bool isEmpty() const;
    // The stored images of mediaIDs, in order, missing ones skipped; detached copies read
    // through the calling thread's store.
    virtual std::optional<MediaR> firstMedia() const;
    virtual std::vector<MediaR> medias() const;
    // "note_" + id, and the cloud record name title + "___" + that + "___" + update.
    std::string recordInfo() const;
    std::string recordName() const;

    NoteR detached() const;
    fnd::ValueDict toValues() const;
    static NoteR fromValues(const fnd::ValueDict& d);
    static NoteR fromObject(const odb::Object& managed);  // managed snapshot
    std::string description() const;

private:
    fnd::Date endDate_{0};
    std::string type_ = NoteType::note;
    std::u16string text_, summary_;
    double fontSize_ = 0;
    std::u16string tags_;
    bool isDone_ = false;
    std::string seriesID_;
    std::u16string repeatRule_;
    std::string repeatMeta_;
    std::string mediaIDs_;
};

class MediaR final : public BaseR, public MediaObj {
public:
    static constexpr const char* className = "MediaR";
    MediaR() = default;

    const std::string& noteID() const override { return noteID_; }
    void setNoteID(std::string v) override { noteID_ = std::move(v); }
    double x() const override { return x_; }
    void setX(double v) override { x_ = v; }
    double y() const override { return y_; }
    void setY(double v) override { y_ = v; }
    double width() const override { return width_; }
    void setWidth(double v) override { width_ = v; }
    double height() const override { return height_; }
    void setHeight(double v) override { height_ = v; }
    const std::string& type() const override { return type_; }
    void setType(std::string v) override { type_ = std::move(v); }
    const std::string& thumb() const override { return thumb_; }
    void setThumb(std::string v) override { thumb_ = std::move(v); }

    // The image bytes: kept in memory, else read from the data file (see MediaFiles.cpp).
    virtual std::optional<std::string> loadData();
    virtual void saveData(const std::string& bytes, std::int64_t dataUpdate);

    MediaR detached() const;
    fnd::ValueDict toValues() const;
    static MediaR fromValues(const fnd::ValueDict& d);
    static MediaR fromObject(const odb::Object& managed);
    std::string description() const;

private:
    std::string noteID_;
    double x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    std::string type_ = "image";
    std::string thumb_;
};

// The schema of the note store: BaseR, NoteR and MediaR.
const odb::Schema& rlmSchema();

// Detached copies of the first `limit` notes of a result set (all when no limit of 1 or more).
std::vector<NoteR> detachedNotes(std::optional<int> limit, const odb::Results& results);

}  // namespace zendle
