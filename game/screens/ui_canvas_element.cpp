/*
 * Holds just the out-of-line destructor of the abstract screen base.
 */
#include "game/screens/ui_canvas_element.h"

UICanvasElement::~UICanvasElement() = default;
