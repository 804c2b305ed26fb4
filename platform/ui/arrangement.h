#pragma once
// How a window whose design places nothing is put before a person: which label names which
// field, what stands on one line, and the row of buttons at the foot. The terminal prompts each
// field by the caption that names it; the desktop lays the same lines out.
//
// The controls are read in creation order. Timers take no place; hidden controls keep theirs,
// since they may be shown later.
// - Buttons form the row at the foot: left to right as they are placed (top, then left), in
//   creation order where they are not placed.
// - A label and a field whose names differ only in their three-letter prefix
//   (lblStatusDocuments, pgbStatusDocuments) go together; otherwise a label right before a field
//   names it.
// - A label of one or two characters right after a field is a sign on that field's line (the "X"
//   and "%" of a formula), and a field right after such a sign goes on the same line.
// - A caption that reads as a name (a few words) stands beside its field; a sentence, a caption
//   still empty (a status written later) or the caption of a progress bar stands above it.
// - Any other label is a text of its own: a note under the field right before it, else a line
//   across the window.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

namespace ui {

class Form;

struct ArrangedLine {
    enum class Placement { Beside, Above, Note, Across };
    // The label that names the line's first field, or for a text of its own the text itself.
    Label* caption = nullptr;
    Placement placement = Placement::Beside;
    // Fields and signs, left to right; empty for a text of its own (Note, Across).
    std::vector<Control*> items;
};

struct Arrangement {
    std::vector<ArrangedLine> lines;
    std::vector<Button*> buttons;
};

// Arranges the controls for which `include` holds (every control when it is empty).
Arrangement arrange(const Form& form, const std::function<bool(const Control&)>& include = {});

// The words that name a field: the label beside it ("Fecha" for dtpDateOperation), else its
// accessible name, else the sentence above it; empty when nothing names it.
std::string fieldCaption(const Form& form, const Control& field);

}  // namespace ui
