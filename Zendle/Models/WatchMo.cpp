#include "Zendle/Models/WatchMo.h"

#include "Zendle/Models/DataCo.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Models/TodoApply.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Text.h"

namespace zendle {

namespace {
constexpr double kDupeLineSeconds = 30;
constexpr int kMaxNavRetries = 5;
constexpr double kNavRetryDelay = 0.15;
}  // namespace

std::shared_ptr<WatchMo> WatchMo::make() { return std::make_shared<WatchMo>(); }

std::shared_ptr<TodoListMo> WatchMo::makeListMo(const NoteR& note) {
    auto listMo = TodoListMo::make(note.id(), note.title(), note.text(), note.date());
    // Held weakly so the model and its lists do not keep each other alive; an update after the
    // model is gone is dropped.
    std::weak_ptr<WatchMo> weak = std::static_pointer_cast<WatchMo>(shared_from_this());
    listMo->onUpdate = [weak](TodoListMo& changed) {
        if (auto self = weak.lock()) self->onUpdateTodoList(changed);
    };
    return listMo;
}

void WatchMo::reloadTodoLists() {
    todoListMos.set({});
    std::vector<std::shared_ptr<TodoListMo>> lists;
    auto& dataCo = DataCo::shared();
    int n = dataCo.count();
    for (int row = 0; row < n; ++row) {
        auto note = dataCo.at(row, false);
        // A missing row ends the scan, so only the rows before the first gap become lists.
        if (!note) break;
        lists.push_back(makeListMo(*note));
    }
    todoListMos.set(std::move(lists));
}

void WatchMo::onAdd(const std::u16string& line) {
    // The raw line is compared with the stored trimmed one: "milk" again 10 s after "milk" is
    // refused, while at 31 s it is taken.
    if (prevOnAddLine && *prevOnAddLine == line && prevOnAddDate &&
        fnd::Date::now().timeIntervalSince(*prevOnAddDate) < kDupeLineSeconds) {
        er("Dupe onAdd line:" + fnd::u8(line));
        return;
    }
    std::u16string text = trimmed(line, false, false, false, false, true);
    // A blank line leaves the duplicate memory untouched.
    if (!hasVal(text)) return;
    prevOnAddLine = text;
    prevOnAddDate = fnd::Date::now();
    std::string id = addTodoList(text, u"");
    reloadTodoLists();
    findNavTo(id, 0);
}

void WatchMo::findNavTo(const std::string& id, int retryTimes) {
    // A retry looks at the window again: the background write may have landed meanwhile.
    if (retryTimes > 0) reloadTodoLists();
    selectedListMo.set(nullptr);
    for (auto& listMo : todoListMos.value()) {
        if (listMo->id() == id) {
            selectedListMo.set(listMo);
            return;
        }
    }
    // Tries run with retryTimes 0 through 5: five waits of 0.15 s, about 0.75 s in all before the
    // error.
    if (retryTimes < kMaxNavRetries) {
        std::weak_ptr<WatchMo> weak = std::static_pointer_cast<WatchMo>(shared_from_this());
        delay(kNavRetryDelay, dispatch::Queue::main(), [weak, id, retryTimes] {
            if (auto self = weak.lock()) self->findNavTo(id, retryTimes + 1);
        });
        return;
    }
    er("retried 5 times but can't find id:" + id);
}

void WatchMo::onUpdateTodoList(TodoListMo& listMo) {
    NoteR note;
    if (auto found = watchNote(listMo.id(), true))
        note = std::move(*found);
    else
        note.setId(listMo.id());
    applyTodoList(listMo, note);
    toBg([note]() mutable { rlmAdd("onUpdateTodoList", note, true, std::nullopt, false); });
    notifyChange();
}

std::string WatchMo::addTodoList(const std::u16string& text, const std::u16string& title) {
    NoteR note;
    note.setType(NoteType::todo);
    note.setTitle(title);
    note.setText(text);
    std::string id = note.id();
    toBg([note]() mutable { rlmAdd("addTodoList", note, false, std::nullopt, false); });
    return id;
}

std::optional<NoteR> WatchMo::watchNote(const std::string& id, bool copy) {
    auto& dataCo = DataCo::shared();
    auto row = dataCo.indexOfNote(id);
    if (!row) return std::nullopt;
    auto note = dataCo.at(*row, copy);
    if (!note || note->id() != id) return std::nullopt;
    return note;
}

}  // namespace zendle
