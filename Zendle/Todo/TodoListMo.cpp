/*
 * A to-do list record holding an id, title, raw text and date. Each setter stores the new value
 * and then notifies listeners through changed.
 */
#include "Zendle/Todo/TodoListMo.h"

#include "Zendle/Utils/Helpers.h"

namespace zendle {

TodoListMo::TodoListMo(std::string id, std::u16string title, std::u16string rawText, fnd::Date date)
    : id_(std::move(id)), title_(std::move(title)), rawText_(std::move(rawText)), date_(date) {}

// Creates the record owned by a shared_ptr.
std::shared_ptr<TodoListMo> TodoListMo::make(std::string id, std::u16string title, std::u16string rawText,
                                             fnd::Date date) {
    return std::make_shared<TodoListMo>(std::move(id), std::move(title), std::move(rawText), date);
}

void TodoListMo::setTitle(std::u16string title) {
    title_ = std::move(title);
    changed();
}

void TodoListMo::setText(std::u16string rawText) {
    rawText_ = std::move(rawText);
    changed();
}

void TodoListMo::setDate(fnd::Date date) {
    date_ = date;
    changed();
}

void TodoListMo::changed() {
    notifyChange();
    // notifyChange runs first, then the optional onUpdate callback with this record.
    if (onUpdate) onUpdate(*this);
}

TodoListMo::Composed TodoListMo::composeText() const {
    Composed c;
    // An empty title leaves the composed title at its default.
    if (!title_.empty()) c.title = title_;
    c.text = rawText_;
    // Only the first part of the result of isTodoAllMarked is kept.
    c.allDone = isTodoAllMarked(rawText_).first;
    c.date = date_;
    return c;
}

}  // namespace zendle
