// A table row's view: a content view holding a text label, a detail label (subtitle style)
// and an image view, made on first use; an accessory (checkmark or a view of the caller's)
// at the trailing edge; selection and highlight states the table view sets.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CellViews.h"
#include "platform/ui/View.h"

namespace ui {

class Label;
class ImageView;

enum class TableViewCellStyle { defaultStyle, value1, value2, subtitle };
enum class TableViewCellAccessoryType { none, disclosureIndicator, detailDisclosureButton, checkmark, detailButton };
enum class TableViewCellSelectionStyle { none, blue, gray, defaultStyle };
enum class TableViewCellEditingStyle { none, remove, insert };

class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::defaultStyle,
                           std::string reuseIdentifier = "");
    ~TableViewCell() override;

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const std::string& id) { reuseIdentifier_ = id; }

    std::shared_ptr<View> contentView();
    std::shared_ptr<Label> textLabel();
    // Null in the default style, which has no detail line.
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType t);
    // A view of the caller's in the accessory place (it wins over the accessory type).
    std::shared_ptr<View> accessoryView() const { return views_.accessory(); }
    void setAccessoryView(const std::shared_ptr<View>& view);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& i);
    int indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(int level);
    CGFloat indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(CGFloat w);
    std::shared_ptr<View> backgroundView() const { return views_.background(); }
    void setBackgroundView(const std::shared_ptr<View>& view);
    std::shared_ptr<View> selectedBackgroundView() const { return views_.selectedBackground(); }
    void setSelectedBackgroundView(const std::shared_ptr<View>& view);

    bool isSelected() const { return views_.isSelected(); }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return views_.isHighlighted(); }
    virtual void setHighlighted(bool highlighted, bool animated);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);

    // Called before the cell is handed out again by a dequeue.
    virtual void prepareForReuse() {}

    // Space kept at the trailing edge for the accessory (0 without one).
    CGFloat accessoryWidth() const;
    void layoutSubviews() override;

private:
    bool selectable() const { return selectionStyle_ != TableViewCellSelectionStyle::none; }
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    detail::CellViews views_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::none;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::defaultStyle;
    EdgeInsets separatorInset_{0, 16, 0, 0};
    int indentationLevel_ = 0;
    CGFloat indentationWidth_ = 10;
    bool editing_ = false;
};

}  // namespace ui
