// Filling a note from a to-do list model.
#pragma once

#include "Zendle/Models/Records.h"
#include "Zendle/Todo/TodoListMo.h"

namespace zendle {

// Makes the note a to-do note with the list's composed title (empty when none), text, done
// flag and date. Writes nothing.
void applyTodoList(const TodoListMo& list, NoteR& note);

}  // namespace zendle
