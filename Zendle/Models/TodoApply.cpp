/*
 * Turns a to-do list model into note fields by copying its composed title, text, done flag and
 * date.
 */
#include "Zendle/Models/TodoApply.h"

namespace zendle {

void applyTodoList(const TodoListMo& list, NoteR& note) {
    note.setType(NoteType::todo);
    auto composed = list.composeText();
    note.setTitle(composed.title.value_or(std::u16string()));
    note.setText(std::move(composed.text));
    note.setIsDone(composed.allDone);
    note.setDate(composed.date);
}

}  // namespace zendle
