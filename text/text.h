// Text conversion: the Windows-1252 code page that the program's texts are held in
// (codepage.h, no toolkit), and at the toolkit's edge the conversion to and from Qt's
// strings (qtext.h) and the caption rule of the "&" accelerator (caption.h).
#pragma once

#include "text/caption.h"
#include "text/codepage.h"
#include "text/qtext.h"
