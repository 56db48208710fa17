#pragma once

// The least heights of the main window's controls, each as its own kind asks: a row that
// holds a field and a button centres them against each other. The shields and the panels
// size their own, by their overlay factor.
namespace controlHeight {

// The soft button of the pages and panels.
inline constexpr double kSoftButton = 42;
// A chip.
inline constexpr double kChip = 44;
// A quiet link, before the overlay factor.
inline constexpr double kQuietLink = 36;

// The text fields in their boxes (FieldBox::around), each by its place.
inline constexpr double kNewThoughtField = 50;
inline constexpr double kShortcutField = 42;
inline constexpr double kProfileNameField = 46;
inline constexpr double kSiteField = 44;
inline constexpr double kAppSearchField = 48;

} // namespace controlHeight
