#pragma once

#include "world/WeightedTable.h"

namespace Vantorin {

// What a worker's finished shift at an industry makes, over a planet's
// production table and budget (plain data; Worker draws the random value
// from the industry's shared generator, so peers pick alike).

// The object file `random` picks from the table; the pick lowers that
// entry's chance for the next one. Null when the table is empty or the
// entry holds no file (an abandoned planet's empty entry): nothing is made.
const char* PickProduct(WeightedTable<const char*>& table, int random);

// Counts one product against the budget; -1 (no limit) stays, and so does
// a budget already spent (0): a worker delivered while one product was
// left still makes it, but the budget never turns into no limit.
void SpendProductionBudget(int& budget);

}  // namespace Vantorin
