#include "world/Production.h"

namespace Vantorin {

const char* PickProduct(WeightedTable<const char*>& table, int random) {
    if (table.IsEmpty()) return nullptr;
    const WeightedTable<const char*>::Entry* entry = table.PickWeighted(random);
    if (entry == nullptr || entry->value == nullptr || entry->value[0] == '\0') return nullptr;
    return entry->value;
}

void SpendProductionBudget(int& budget) {
    // Only a budget left is spent: -1 is no limit, and 0 must not become it.
    if (budget > 0) --budget;
}

}  // namespace Vantorin
