#include "ui/field_rules.h"

#include <algorithm>

namespace vomb::ui {

NormalizedField NormalizeAmountField(QString text, int caret) {
    // A "," first turns into "." so that the first separator of either kind is found next.
    if (const qsizetype comma = text.indexOf(u','); comma >= 0) {
        text[comma] = u'.';
    }
    qsizetype separator = text.indexOf(u'.');
    if (separator >= 0) {
        text[separator] = u',';
    } else {
        text += u",00";
        separator = text.size() - 3;
    }
    const qsizetype length = separator + 3;
    while (text.size() < length) {
        text += u'0';
    }
    text.truncate(length);
    const int end = static_cast<int>(text.size());
    return {std::move(text), std::clamp(caret, 0, end)};
}

namespace {

// Mirrors the line edit's own test for whether a key's text is typed into it (QInputControl):
// Ctrl and Ctrl+Shift never type, formatting and private-use characters and printable ones do.
bool LineEditWouldInsert(Qt::KeyboardModifiers modifiers, const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format) {
        return true;
    }
    const Qt::KeyboardModifiers plain = modifiers & ~Qt::KeypadModifier;
    if (plain == Qt::ControlModifier || plain == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

bool IsAmountCharacter(const QString& text) {
    if (text.size() != 1) {
        return false;
    }
    const char16_t c = text.front().unicode();
    return (c >= u'0' && c <= u'9') || c == u',' || c == u'.';
}

}  // namespace

KeyAction ClassifyAmountKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool alt_or_meta = modifiers & (Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        return (control || alt_or_meta) ? KeyAction::kDrop : KeyAction::kCalculate;
    }
    if (key == Qt::Key_Backspace && control) {
        return KeyAction::kDrop;
    }
    if (!LineEditWouldInsert(modifiers, text)) {
        return KeyAction::kPass;
    }
    if (alt_or_meta || !IsAmountCharacter(text)) {
        return KeyAction::kDrop;
    }
    return KeyAction::kPass;
}

bool ExceedsTypingLimit(const QString& before, const QString& after, int limit) {
    if (after.size() <= limit) {
        return false;
    }
    // The edit replaced the middle of `before`: what `after` holds beyond the common start and
    // end is what was inserted.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head]) {
        ++head;
    }
    qsizetype tail = 0;
    while (tail < shorter - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
        ++tail;
    }
    return after.size() - head - tail > 0;
}

int ScaleLength(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    const long long scaled =
        product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(scaled);
}

}  // namespace vomb::ui
