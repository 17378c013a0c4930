#pragma once

#include <QString>

#include "analysis/quality.h"

namespace kv {

class Prompter;
class Store;

// The good and the low coefficient of the quality analysis (per cent of the full mark), kept in
// a one-row table of their own; the defaults hold until they are first set.
quality::Coefficients LoadQualityCoefficients(Store& store);

// Checks the two texts (whole numbers 1 to 99, low below good) and stores them. A refusal is
// told through `prompter` and changes nothing. True when stored.
bool SetQualityCoefficients(Store& store, Prompter& prompter, const QString& good,
                            const QString& low);

}  // namespace kv
