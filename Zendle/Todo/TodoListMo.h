// The observable model of one to-do list, in the least form the note store needs: created
// from a note's id, title, raw text and date; it tells its owner of changes through onUpdate
// and composes its content for storing. The raw text is kept as typed: its lines are the
// list's lines in their text form.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Zendle/Views/Mo.h"
#include "platform/foundation/Date.h"

namespace zendle {

class TodoListMo : public Mo {
public:
    // What composeText answers: the optional title, the text, whether every line is done,
    // and the list's date.
    struct Composed {
        std::optional<std::u16string> title;
        std::u16string text;
        bool allDone = false;
        fnd::Date date;
    };

    TodoListMo(std::string id, std::u16string title, std::u16string rawText, fnd::Date date);
    static std::shared_ptr<TodoListMo> make(std::string id, std::u16string title, std::u16string rawText,
                                            fnd::Date date);

    const std::string& id() const { return id_; }
    const std::u16string& title() const { return title_; }
    const std::u16string& rawText() const { return rawText_; }
    fnd::Date date() const { return date_; }

    // Called with the model after each change of the list.
    std::function<void(TodoListMo&)> onUpdate;

    // Changes of the list: each announces itself and calls onUpdate.
    void setTitle(std::u16string title);
    void setText(std::u16string rawText);
    void setDate(fnd::Date date);

    // The list's content for storing: the title (none when empty), the lines' text joined
    // in order, whether every non-blank line is checked or crossed, and the date.
    Composed composeText() const;

private:
    void changed();

    std::string id_;
    std::u16string title_;
    std::u16string rawText_;
    fnd::Date date_;
};

}  // namespace zendle
