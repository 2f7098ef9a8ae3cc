#pragma once
// The number formats the interface texts use.
#include <string>

namespace ms::fmt {

// Fixed point with two decimals, no digit grouping ("F2"): 7.5 -> "7.50".
std::string F2(float v);
// The shortest text that reads back to the same float (the default text form of a float):
// 0.5 -> "0.5", 2 -> "2", 0.75 -> "0.75", 1e-05 -> "1E-05".
std::string Shortest(float v);
// "{0:00}:{1:00}": minutes and seconds with two digits each.
std::string MinutesSeconds(int totalSeconds);

}  // namespace ms::fmt
