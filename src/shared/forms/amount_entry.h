#pragma once

#include <QString>

// How an amount is put into a money entry of a form.
namespace AmountEntry {

// 1500 as "1500", 1500.5 as "1500.50": a whole amount without decimals, otherwise its cents.
QString textFor(double amount);

} // namespace AmountEntry
