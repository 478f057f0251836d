#include "world/Production.h"

namespace Vantorin {

const char* PickProduct(WeightedTable<const char*>& table, int random) {
    if (table.IsEmpty()) return nullptr;
    const WeightedTable<const char*>::Entry* entry = table.PickWeighted(random);
    if (entry == nullptr || entry->value == nullptr || entry->value[0] == '\0') return nullptr;
    return entry->value;
}

void SpendProductionBudget(int& budget) {
    if (budget != -1) --budget;
}

}  // namespace Vantorin
