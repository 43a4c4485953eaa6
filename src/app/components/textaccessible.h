#pragma once

// What assistive technology reads of the text fields (TextInput, TextEdit and the controls
// built on them, such as TextField and TextArea).
//
// QtQuick's own accessible item answers a screen reader's text queries with Qt's generic
// helpers, which in Qt 6.4 loop for ever when asked for the word at the end of a field's
// text (the app stops taking input), and answer word queries on a TextEdit with pieces of
// words. The accessible interface installed here keeps everything QtQuick's item reports
// (name, description, role, states, actions, parent and children) and answers the text
// itself, at every offset including the end and beyond:
//
// - offsets count UTF-16 code units, as Qt's AT-SPI bridge passes them on; -1 stands for the
//   end of the text and -2 for the cursor position; any other offset outside the text gets
//   an empty answer with start and end -1;
// - a character is a grapheme cluster (an emoji with its skin tone, a letter with its accents
//   is one character); at the end of the text there is no character;
// - a word is a word in the Unicode sense (letters, digits, an ideograph, an emoji) together
//   with the spaces and punctuation after it, up to the next word or the end of its line, as
//   AT-SPI's word-start items are (screen readers trim what follows the word themselves);
//   what stands before the first word of a line is an item of its own;
// - a sentence is a Unicode sentence, with the spaces after it;
// - a line (and a paragraph) runs up to and including its '\n'; a text ending in '\n' ends
//   with an empty line;
// - at the end of the text, the word, sentence and line are the last ones (where the cursor
//   stands after typing); the item before an offset is the one before the item at it, the
//   item after is the one after it; where there is none the answer is empty, with start and
//   end both 0 (nothing before) or both the length (nothing after).
//
// Line and paragraph separators of a TextEdit read as '\n', one for one, so offsets stay
// the editor's cursor positions. A field that hides what is typed (a password) reads as
// it is shown.
namespace TextAccessible {

// Makes Qt build this interface for every text field whose accessible interface is asked
// for from now on (the accessible interfaces made before stay). Safe to call more than once.
void install();

} // namespace TextAccessible
