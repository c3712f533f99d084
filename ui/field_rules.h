// The editing rules of the amount fields and the window's scaling arithmetic, kept apart from
// the widgets so that tests (and later a fuzzer) can call them directly.
#pragma once

#include <QString>
#include <Qt>

namespace vomb::ui {

// A field's text and caret after normalisation.
struct NormalizedField {
    QString text;
    int caret = 0;

    friend bool operator==(const NormalizedField&, const NormalizedField&) = default;
};

// Rewrites an input field's text into the form the calculation reads: the first separator of
// either kind ("," or ".") becomes the decimal comma, and exactly two characters follow it
// (",00" is appended when there is no separator; extra characters are cut, never rounded).
// Everything before that separator stays as it is, even when it is no amount. The caret keeps
// its place, or goes to the end when the shorter text no longer reaches it.
// A normalised text is its own normalisation, which is what ends the nested change event.
NormalizedField NormalizeAmountField(QString text, int caret);

// What an input field does with a key press.
enum class KeyAction {
    kPass,       // the field's own handling: accepted characters and editing keys
    kDrop,       // the field takes nothing
    kCalculate,  // Enter: run the calculation; the field takes nothing
};

// Decides by the key and by what the line edit would insert, never by the event's text alone:
// under a real X server Delete carries the text 0x7F and Ctrl+C/V/X/Z/A carry 0x03/0x16/0x18/
// 0x1A/0x01, and those must keep their editing meaning. Of the characters the line edit would
// insert, only the digits 0-9, "," and "." pass, and none typed with Alt or Meta.
// Ctrl+Enter and Ctrl+Backspace are dropped: they type the control characters 10 and 127.
KeyAction ClassifyAmountKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

// True when an edit that turned `before` into `after` inserted something and leaves the text
// longer than `limit`: such an edit is refused whole. Deleting is always allowed, even in a
// text the program made longer than the limit.
bool ExceedsTypingLimit(const QString& before, const QString& after, int limit);

// value × numerator ÷ denominator, rounded half away from zero (the positive arguments of the
// window's scaling: dpi over 120 for the font, text height over 16 for every length).
int ScaleLength(int value, int numerator, int denominator);

}  // namespace vomb::ui
