#pragma once
// The right answer of each item, as the report writes it beside the one
// given: the item table's keys joined with " | ".
#include <string>

namespace dozovu::report {

// Item 1 to 80. A choice item's key as its entry's number and text
// ("3 spesne"), a pair as both; a typed item's accepted values or texts.
const std::string& rightAnswerText(int item);

}  // namespace dozovu::report
