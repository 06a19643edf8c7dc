// The larger pictures drawn for this program (pictures.qrc), found by id,
// at the size they are drawn for.
#pragma once

#include <QImage>

// Null when the program has no picture for the id.
QImage LoadResourcePicture(unsigned id);
