#pragma once

class QWidget;

// Puts a window in the middle of the primary screen, at its current size.
void centerOnScreen(QWidget* window);
