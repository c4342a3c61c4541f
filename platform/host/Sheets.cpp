/*
 * Turns an alert controller into a plain description for the host's dialog and carries the user's
 * choice back as a tap on the matching action; it also decides what the desktop share sheet offers
 * and does. Buttons are addressed by their index in displayedActions, so describeAlert and
 * chooseAlertButton must see the same order. shareChoices is the single list of offers:
 * chooseShare checks each choice against it before acting, and the mail choice builds its message
 * body with shareText.
 */
#include "platform/host/Sheets.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

// Every byte outside the unreserved set percent-encoded.
std::string percentEncoded(const std::string& s) {
    // Digits for the two hex nibbles of an escaped byte; a space (0x20) becomes "%20" because 0x20
    // >> 4 is 2 and 0x20 & 15 is 0.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken unsigned, so UTF-8 sequences above 0x7F reach the escape branch and index
    // the table within its sixteen entries.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

bool offered(const ui::ActivityViewController& sheet, const std::string& type) {
    // Checks against the computed choices rather than the known types, so a type the sheet
    // excludes, or mail for a sheet with no text, is refused.
    for (const auto& c : shareChoices(sheet))
        if (c.activityType == type) return true;
    return false;
}

}  // namespace

std::shared_ptr<ui::ViewController> topPresentedController(ui::Window& window) {
    auto vc = window.rootViewController();
    if (!vc) return nullptr;
    // Starts null and is only set inside the loop, so a root that presents nothing gives null
    // rather than the root itself; otherwise the last controller in the chain wins.
    std::shared_ptr<ui::ViewController> top;
    for (auto p = vc->presentedViewController(); p; p = p->presentedViewController()) top = p;
    return top;
}

AlertSheet describeAlert(const ui::AlertController& alert) {
    AlertSheet sheet;
    sheet.title = alert.alertTitle().value_or(u"");
    sheet.message = alert.message.value_or(u"");
    sheet.actionSheet = alert.preferredStyle() == ui::AlertControllerStyle::actionSheet;
    for (const auto& action : alert.displayedActions()) {
        SheetButton b;
        b.title = action->title().value_or(u"");
        // Any action style other than cancel and destructive maps to the normal role.
        b.role = action->style() == ui::AlertActionStyle::cancel        ? SheetButton::Role::cancel
                 : action->style() == ui::AlertActionStyle::destructive ? SheetButton::Role::destructive
                                                                        : SheetButton::Role::normal;
        b.enabled = action->isEnabled;
        // Compares the shared pointers, so only the very action object set as preferred is marked,
        // not another with an equal title.
        b.preferred = alert.preferredAction == action;
        sheet.buttons.push_back(std::move(b));
    }
    for (const auto& field : alert.textFields()) {
        SheetField f;
        f.text = field->text();
        f.placeholder = field->placeholder();
        f.secure = field->isSecureTextEntry;
        sheet.fields.push_back(std::move(f));
    }
    return sheet;
}

bool chooseAlertButton(ui::AlertController& alert, std::size_t displayedIndex,
                       const std::vector<std::u16string>& fieldTexts) {
    // This is the list describeAlert walked, so an index taken from its buttons names the same
    // action here.
    auto shown = alert.displayedActions();
    if (displayedIndex >= shown.size()) return false;
    auto action = shown[displayedIndex];
    if (!action->isEnabled) return false;
    const auto& fields = alert.textFields();
    // Copies only as many texts as both lists hold: missing texts leave those fields as they are,
    // and extra ones are dropped. This happens before the tap so the action's handler reads the
    // typed values.
    for (std::size_t i = 0; i < fields.size() && i < fieldTexts.size(); ++i) fields[i]->setText(fieldTexts[i]);
    // Once the button has passed the checks, the answer is the alert's own tap result.
    return alert.tap(action);
}

bool cancelAlert(ui::AlertController& alert) {
    auto shown = alert.displayedActions();
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i]->style() == ui::AlertActionStyle::cancel) return chooseAlertButton(alert, i);
    return false;
}

std::vector<ShareChoice> shareChoices(const ui::ActivityViewController& sheet) {
    std::vector<ShareChoice> out;
    auto available = sheet.availableActivityTypes();
    auto has = [&](const char* t) { return std::find(available.begin(), available.end(), t) != available.end(); };
    if (has(ui::ActivityType::copyToPasteboard)) out.push_back({ui::ActivityType::copyToPasteboard, u"Copy"});
    // Mail is offered only when at least one item is text or a URL; a sheet holding only image
    // data, or no items at all, gets copy alone.
    bool textual = std::any_of(sheet.activityItems().begin(), sheet.activityItems().end(),
                               [](const ui::ActivityItem& i) { return i.kind != ui::ActivityItem::Kind::imageData; });
    if (has(ui::ActivityType::mail) && textual) out.push_back({ui::ActivityType::mail, u"Mail"});
    return out;
}

std::u16string shareText(const ui::ActivityViewController& sheet) {
    std::u16string body;
    for (const auto& item : sheet.activityItems()) {
        std::u16string line;
        if (item.kind == ui::ActivityItem::Kind::text) line = item.text;
        else if (item.kind == ui::ActivityItem::Kind::url) line = fnd::u16(item.url);
        else continue;
        // The separator goes before each line after the first, so text "Hi" then URL "x" gives
        // "Hi\nx" with no trailing newline.
        if (!body.empty()) body += u"\n";
        body += line;
    }
    return body;
}

bool chooseShare(ui::ActivityViewController& sheet, const std::optional<std::string>& activityType) {
    // A finished sheet is left alone, whatever the choice.
    if (sheet.isCompleted()) return false;
    if (!activityType) {
        sheet.complete(std::nullopt, false);
        return true;
    }
    // An unoffered choice returns false without completing, so the sheet stays open.
    if (!offered(sheet, *activityType)) return false;
    if (*activityType == ui::ActivityType::copyToPasteboard) {
        std::vector<ui::PasteboardItem> items;
        // Each activity item becomes one pasteboard item, in the same order.
        for (const auto& item : sheet.activityItems()) {
            ui::PasteboardItem pi;
            if (item.kind == ui::ActivityItem::Kind::text) {
                std::string u = fnd::u8(item.text);
                pi[ui::PasteboardType::plainText] = ui::PasteboardBytes(u.begin(), u.end());
            } else if (item.kind == ui::ActivityItem::Kind::url) {
                // A URL is put on as both its URL type and plain text, so pasting into a text-only
                // target still gets it.
                pi[ui::PasteboardType::url] = ui::PasteboardBytes(item.url.begin(), item.url.end());
                pi[ui::PasteboardType::plainText] = ui::PasteboardBytes(item.url.begin(), item.url.end());
            } else {
                const auto& d = item.data;
                // Data starting with the PNG file signature is labelled PNG; any other image data
                // is labelled JPEG.
                bool png = d.size() >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G';
                pi[png ? ui::PasteboardType::png : ui::PasteboardType::jpeg] = d;
            }
            items.push_back(std::move(pi));
        }
        ui::Pasteboard::general()->setItems(std::move(items));
        sheet.complete(*activityType, true);
        return true;
    }
    if (*activityType == ui::ActivityType::mail) {
        // The whole body is percent-encoded from its UTF-8 form; the address part of the URL is
        // left empty.
        auto url = fnd::URL::parse("mailto:?body=" + percentEncoded(fnd::u8(shareText(sheet))));
        if (url) ui::Application::shared()->open(*url);
        // A URL that fails to parse still completes the sheet, with completed false, and the call
        // still reports true because the choice was handled.
        sheet.complete(*activityType, url.has_value());
        return true;
    }
    return false;
}

}  // namespace host
