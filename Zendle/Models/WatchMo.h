// The screen model of the watch companion's to-do screen: every note of the timeline window
// as a to-do list, a new list from one spoken or typed line, selection by note id, and the
// write-back of a list's changes. Main thread only (it reads DataCo).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zendle/Models/Records.h"
#include "Zendle/Todo/TodoListMo.h"
#include "Zendle/Views/Mo.h"
#include "platform/declarative/Published.h"
#include "platform/foundation/Date.h"

namespace zendle {

class WatchMo : public Mo {
public:
    static std::shared_ptr<WatchMo> make();
    WatchMo() = default;

    decl::Published<std::shared_ptr<TodoListMo>> selectedListMo{nullptr, &objectWillChange};
    decl::Published<std::vector<std::shared_ptr<TodoListMo>>> todoListMos{{}, &objectWillChange};
    std::optional<std::u16string> prevOnAddLine;  // the last line added, trimmed
    std::optional<fnd::Date> prevOnAddDate;       // when it was added

    // Rebuilds todoListMos from the rows of the timeline window.
    void reloadTodoLists();
    // Makes one line a new to-do note and selects its list.
    virtual void onAdd(const std::u16string& line);
    // Selects the list of the note id; retried up to 5 times 0.15 s apart while the window
    // does not show the note yet.
    virtual void findNavTo(const std::string& id, int retryTimes);
    // Writes the list back to its note (made anew when missing) and announces the change.
    virtual void onUpdateTodoList(TodoListMo& listMo);
    // Stores a new to-do note from the background queue; answers its id.
    std::string addTodoList(const std::u16string& text, const std::u16string& title);
    // The note with the id among the window's rows: a managed snapshot, or a detached copy.
    std::optional<NoteR> watchNote(const std::string& id, bool copy);

private:
    std::shared_ptr<TodoListMo> makeListMo(const NoteR& note);
};

}  // namespace zendle
