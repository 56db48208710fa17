#pragma once

// The heights that the controls of every main-window page share, so that a field and the
// button beside it, or a row of chips and the link after them, stand on one line. The
// shields and the panels size their own, by their overlay factor.
namespace controlHeight {

// A text field in its box (FieldBox::around).
inline constexpr double kField = 46;
// A button: the soft button, a chip, a quiet link on a page.
inline constexpr double kButton = 46;

} // namespace controlHeight
