// A reusable section header or footer of a table: a content view and a text label (made on
// first use) over an optional background view.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/CellViews.h"
#include "platform/ui/View.h"

namespace ui {

class Label;

class TableViewHeaderFooterView : public View {
public:
    explicit TableViewHeaderFooterView(std::string reuseIdentifier = "");
    ~TableViewHeaderFooterView() override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const std::string& id) { reuseIdentifier_ = id; }
    std::shared_ptr<View> contentView();
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<View> backgroundView() const { return views_.background(); }
    void setBackgroundView(const std::shared_ptr<View>& view);

    virtual void prepareForReuse() {}
    void layoutSubviews() override;

private:
    std::string reuseIdentifier_;
    detail::CellViews views_;
    std::shared_ptr<Label> textLabel_;
};

}  // namespace ui
