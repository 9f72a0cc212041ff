#pragma once
// The outline of an axis-aligned box, for the debug drawing of bounding boxes.

// Sends the twelve edges of the box from lo to hi as vertex pairs; call it
// between glBegin(GL_LINES) and glEnd().
void emitBoxEdges(const float lo[3], const float hi[3]);
