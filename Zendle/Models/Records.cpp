/*
 * Converts note and media records to and from value dictionaries whose keys match the schema's
 * property names. Readers fall back to zero, empty or a given date when a key is absent or has
 * another type. A note's media list is a comma-joined id string behind list accessors. The schema
 * is built once, and detachedNotes copies query results into plain records.
 */
#include "Zendle/Models/Records.h"

#include <cmath>
#include <sstream>

#include "Zendle/Models/Rlm.h"
#include "Zendle/Utils/Ext.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Text.h"

namespace zendle {

// Truncates toward zero: 12.9 gives 12 and -0.5 gives 0.
std::int64_t wholeSecs(const fnd::Date& date) {
    return static_cast<std::int64_t>(std::trunc(date.secondsSince1970));
}
std::int64_t nowSecs() { return wholeSecs(fnd::Date::now()); }

namespace {

// An absent key or a non-text value gives an empty string.
std::string textOf(const fnd::ValueDict& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end()) return {};
    if (auto t = it->second.asText()) return *t;
    return {};
}
std::u16string u16Of(const fnd::ValueDict& d, const char* key) { return fnd::u16(textOf(d, key)); }
// An integer is preferred; otherwise a real is truncated, so 3.7 gives 3; anything else gives 0.
std::int64_t intOf(const fnd::ValueDict& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end()) return 0;
    if (auto i = it->second.asInt()) return *i;
    if (auto r = it->second.asDouble()) return static_cast<std::int64_t>(*r);
    return 0;
}
// A real is preferred, then an integer is widened; anything else gives 0.
double realOf(const fnd::ValueDict& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end()) return 0;
    if (auto r = it->second.asDouble()) return *r;
    if (auto i = it->second.asInt()) return static_cast<double>(*i);
    return 0;
}
// Accepts a boolean, or an integer read as non-zero; anything else gives false.
bool boolOf(const fnd::ValueDict& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end()) return false;
    if (auto b = it->second.asBool()) return *b;
    if (auto i = it->second.asInt()) return *i != 0;
    return false;
}
// Accepts a date value, or a number taken as seconds since 1970; anything else gives the fallback.
fnd::Date dateOf(const fnd::ValueDict& d, const char* key, fnd::Date fallback) {
    auto it = d.find(key);
    if (it == d.end()) return fallback;
    if (auto v = it->second.asDate()) return fnd::Date{v->secondsSince1970};
    if (auto r = it->second.asDouble()) return fnd::Date{*r};
    if (auto i = it->second.asInt()) return fnd::Date{static_cast<double>(*i)};
    return fallback;
}
std::string dataOf(const fnd::ValueDict& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end()) return {};
    if (auto v = it->second.asData()) return v->bytes;
    return {};
}
fnd::Value dateValue(fnd::Date d) { return fnd::Value(fnd::DateValue{d.secondsSince1970}); }

}  // namespace

// ---- NoteObj operations ----

std::vector<std::string> NoteObj::mediaIDList() const {
    std::vector<std::string> out;
    for (const auto& piece : commaComps(fnd::u16(mediaIDs()))) out.push_back(fnd::u8(piece));
    return out;
}

// Joined with commas and no spaces: ["a","b"] gives "a,b", and an empty list gives "".
void NoteObj::setMediaIDList(const std::vector<std::string>& ids) {
    std::string joined;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) joined += ",";
        joined += ids[i];
    }
    setMediaIDs(std::move(joined));
}

// Null entries are skipped, and the result replaces the whole list.
void NoteObj::setMedias(const std::vector<const MediaObj*>& medias) {
    std::vector<std::string> ids;
    for (const auto* m : medias)
        if (m) ids.push_back(m->id());
    setMediaIDList(ids);
}

// A duplicate id leaves the list unwritten and returns false.
bool NoteObj::addMedia(const MediaObj& media) {
    auto ids = mediaIDList();
    for (const auto& id : ids)
        if (id == media.id()) return false;
    ids.push_back(media.id());
    setMediaIDList(ids);
    return true;
}

// Removes only the first match; an absent id causes no write.
void NoteObj::removeMedia(const std::string& mediaID) {
    auto ids = mediaIDList();
    for (auto it = ids.begin(); it != ids.end(); ++it) {
        if (*it == mediaID) {
            ids.erase(it);
            setMediaIDList(ids);
            return;
        }
    }
}

// ---- BaseR ----

BaseR::BaseR()
    : id_(randomStringWithLength(16)), createDate_(nowSecs()), update_(nowSecs()), date_(fnd::Date::now()) {}

// Dates are written as date values and the other text fields as UTF-16 views, under the schema's
// base keys.
void BaseR::writeBase(fnd::ValueDict& d) const {
    d["id"] = id_;
    d["createDate"] = createDate_;
    d["update"] = update_;
    d["deleteDate"] = deleteDate_;
    d["date"] = dateValue(date_);
    d["title"] = fnd::Value(std::u16string_view(title_));
    d["meta"] = meta_;
    d["dataUpdate"] = dataUpdate_;
    d["dataFileName"] = dataFileName_;
    d["lat"] = lat_;
    d["long"] = long__;
    d["location"] = fnd::Value(std::u16string_view(location_));
    d["weather"] = fnd::Value(std::u16string_view(weather_));
}

// Absent keys read as zero or empty and the date as time 0. data_ is cleared so that no loaded
// data outlives the read.
void BaseR::readBase(const fnd::ValueDict& d) {
    id_ = textOf(d, "id");
    createDate_ = intOf(d, "createDate");
    update_ = intOf(d, "update");
    deleteDate_ = intOf(d, "deleteDate");
    date_ = dateOf(d, "date", fnd::Date{0});
    title_ = u16Of(d, "title");
    meta_ = textOf(d, "meta");
    dataUpdate_ = intOf(d, "dataUpdate");
    dataFileName_ = textOf(d, "dataFileName");
    data_.reset();
    lat_ = realOf(d, "lat");
    long__ = realOf(d, "long");
    location_ = u16Of(d, "location");
    weather_ = u16Of(d, "weather");
}

// ---- NoteR ----

bool NoteR::isEmpty() const {
    // The title, the text and the media id string are each trimmed; if any has a value left, the
    // note is not empty.
    for (const std::u16string* s : {&title(), &text()}) {
        if (hasVal(trimmed(*s, false, false, false, false, true))) return false;
    }
    if (hasVal(trimmed(fnd::u16(mediaIDs()), false, false, false, false, true))) return false;
    return true;
}

// Returns the first id that resolves in the store and skips those that don't. Without a store it
// returns nothing.
std::optional<MediaR> NoteR::firstMedia() const {
    for (const auto& id : mediaIDList()) {
        auto rlm = genRlm();
        if (!rlm) return std::nullopt;
        if (auto o = rlm->object(MediaR::className, id)) return MediaR::fromValues(o->values());
    }
    return std::nullopt;
}

// Ids that don't resolve are skipped, and the rest keep the order of the stored list.
std::vector<MediaR> NoteR::medias() const {
    std::vector<MediaR> out;
    auto ids = mediaIDList();
    if (ids.empty()) return out;
    auto rlm = genRlm();
    if (!rlm) return out;
    for (const auto& id : ids)
        if (auto o = rlm->object(MediaR::className, id)) out.push_back(MediaR::fromValues(o->values()));
    return out;
}

// The copy drops its store link, so it can be changed and written back as a value.
NoteR NoteR::detached() const {
    NoteR copy(*this);
    copy.clearManaged();
    return copy;
}

fnd::ValueDict NoteR::toValues() const {
    fnd::ValueDict d;
    writeBase(d);
    d["endDate"] = dateValue(endDate_);
    d["type"] = type_;
    d["text"] = fnd::Value(std::u16string_view(text_));
    d["summary"] = fnd::Value(std::u16string_view(summary_));
    d["fontSize"] = fontSize_;
    d["tags"] = fnd::Value(std::u16string_view(tags_));
    d["isDone"] = isDone_;
    d["seriesID"] = seriesID_;
    d["repeatRule"] = fnd::Value(std::u16string_view(repeatRule_));
    d["repeatMeta"] = repeatMeta_;
    d["mediaIDs"] = mediaIDs_;
    return d;
}

// An absent type gives a plain note type, while a present non-text type gives an empty string. An
// absent endDate reads as time 0.
NoteR NoteR::fromValues(const fnd::ValueDict& d) {
    NoteR n;
    n.readBase(d);
    n.endDate_ = dateOf(d, "endDate", fnd::Date{0});
    n.type_ = d.count("type") ? textOf(d, "type") : std::string(NoteType::note);
    n.text_ = u16Of(d, "text");
    n.summary_ = u16Of(d, "summary");
    n.fontSize_ = realOf(d, "fontSize");
    n.tags_ = u16Of(d, "tags");
    n.isDone_ = boolOf(d, "isDone");
    n.seriesID_ = textOf(d, "seriesID");
    n.repeatRule_ = u16Of(d, "repeatRule");
    n.repeatMeta_ = textOf(d, "repeatMeta");
    n.mediaIDs_ = textOf(d, "mediaIDs");
    return n;
}

// The store link is kept only when the object is managed.
NoteR NoteR::fromObject(const odb::Object& managed) {
    NoteR n = fromValues(managed.values());
    if (managed.isManaged()) n.setManaged(managed);
    return n;
}

// Logs the text length, not the text.
std::string NoteR::description() const {
    std::ostringstream s;
    s << "NoteR{id: " << id() << ", type: " << type_ << ", date: " << date().secondsSince1970
      << ", update: " << update() << ", deleteDate: " << deleteDate() << ", title: " << fnd::u8(title())
      << ", text length: " << text_.size() << ", meta: " << meta() << ", mediaIDs: " << mediaIDs_ << "}";
    return s.str();
}

// ---- MediaR ----

MediaR MediaR::detached() const {
    MediaR copy(*this);
    copy.clearManaged();
    return copy;
}

fnd::ValueDict MediaR::toValues() const {
    fnd::ValueDict d;
    writeBase(d);
    d["noteID"] = noteID_;
    d["x"] = x_;
    d["y"] = y_;
    d["width"] = width_;
    d["height"] = height_;
    d["type"] = type_;
    d["thumb"] = fnd::Value(fnd::DataValue{thumb_});
    return d;
}

// An absent type defaults to "image".
MediaR MediaR::fromValues(const fnd::ValueDict& d) {
    MediaR m;
    m.readBase(d);
    m.noteID_ = textOf(d, "noteID");
    m.x_ = realOf(d, "x");
    m.y_ = realOf(d, "y");
    m.width_ = realOf(d, "width");
    m.height_ = realOf(d, "height");
    m.type_ = d.count("type") ? textOf(d, "type") : std::string("image");
    m.thumb_ = dataOf(d, "thumb");
    return m;
}

MediaR MediaR::fromObject(const odb::Object& managed) {
    MediaR m = fromValues(managed.values());
    if (managed.isManaged()) m.setManaged(managed);
    return m;
}

std::string MediaR::description() const {
    std::ostringstream s;
    s << "MediaR{id: " << id() << ", noteID: " << noteID_ << ", update: " << update()
      << ", dataUpdate: " << dataUpdate() << ", dataFileName: " << dataFileName()
      << ", thumb bytes: " << thumb_.size() << "}";
    return s.str();
}

// ---- Schema ----

const odb::Schema& rlmSchema() {
    // Built once on the first call and shared afterwards.
    static const odb::Schema schema = [] {
        using odb::PropertyType;
        // The flag indexes date and meta; notes and the base class use it, media do not.
        auto base = [](bool indexDateMeta) {
            return std::vector<odb::Property>{
                {"id", PropertyType::text},
                {"createDate", PropertyType::integer},
                {"update", PropertyType::integer},
                {"deleteDate", PropertyType::integer},
                {"date", PropertyType::date, false, indexDateMeta},
                {"title", PropertyType::text},
                {"meta", PropertyType::text, false, indexDateMeta},
                {"dataUpdate", PropertyType::integer},
                {"dataFileName", PropertyType::text},
                {"lat", PropertyType::real},
                {"long", PropertyType::real},
                {"location", PropertyType::text},
                {"weather", PropertyType::text},
            };
        };
        odb::ObjectSchema baseR{BaseR::className, base(true)};
        odb::ObjectSchema noteR{NoteR::className, base(true)};
        // Beyond the base properties, type, tags, isDone and repeatRule are indexed for note
        // queries.
        for (auto p : std::vector<odb::Property>{
                 {"endDate", PropertyType::date},
                 {"type", PropertyType::text, false, true},
                 {"text", PropertyType::text},
                 {"summary", PropertyType::text},
                 {"fontSize", PropertyType::real},
                 {"tags", PropertyType::text, false, true},
                 {"isDone", PropertyType::boolean, false, true},
                 {"seriesID", PropertyType::text},
                 {"repeatRule", PropertyType::text, false, true},
                 {"repeatMeta", PropertyType::text},
                 {"mediaIDs", PropertyType::text},
             })
            noteR.properties.push_back(p);
        // Answers the timeline (notes not deleted, by date) from the index alone: the id and
        // change counter the results keep are in it, the note texts are not read.
        noteR.compoundIndexes = {{"deleteDate", "date", "_odb_rev", "id"}};
        // Media index only noteID, for looking up a note's media.
        odb::ObjectSchema mediaR{MediaR::className, base(false)};
        for (auto p : std::vector<odb::Property>{
                 {"noteID", PropertyType::text, false, true},
                 {"x", PropertyType::real},
                 {"y", PropertyType::real},
                 {"width", PropertyType::real},
                 {"height", PropertyType::real},
                 {"type", PropertyType::text},
                 {"thumb", PropertyType::data},
             })
            mediaR.properties.push_back(p);
        return odb::Schema{{baseR, noteR, mediaR}};
    }();
    return schema;
}

// A missing limit or one below 1 takes every result. A limit of 5 over 3 results gives 3. Each
// result is copied into a plain record.
std::vector<NoteR> detachedNotes(std::optional<int> limit, const odb::Results& results) {
    std::vector<NoteR> out;
    std::size_t n = results.count();
    if (limit && *limit >= 1) n = std::min<std::size_t>(n, static_cast<std::size_t>(*limit));
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(NoteR::fromValues(results[i].values()));
    return out;
}

}  // namespace zendle
