/*
 * Holds only the defaulted destructor of UICanvasElement, defined out of line.
 */
#include "game/progression/ui_canvas_element.h"

UICanvasElement::~UICanvasElement() = default;
