/*
 * Converts between twips and whole pixels at kTwipsPerPixel.
 */
#include "core/Twips.h"

#include "core/Numbers.h"

int TwipsToPixels(int twips) { return int(RoundHalfEven(double(twips) / kTwipsPerPixel)); }
int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }
