#pragma once

class QWidget;

namespace mv {

// Tool tips of a toolbar follow `ShowToolTips` of the settings row, read when the window loads.
namespace ToolTips {
void apply(QWidget *toolbar, bool show);
// Reads `ShowToolTips` (True when it cannot be read) and applies it.
void applySetting(QWidget *toolbar);
} // namespace ToolTips

} // namespace mv
