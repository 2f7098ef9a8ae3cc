#pragma once
// The percentage shown for a progress value: progress x 100, clamped to 0..100, with two
// decimals and "%" (0.375 -> "37.50%", 1.2 -> "100.00%", -0.1 -> "0.00%").
#include <string>

namespace ms::fmt {

std::string Percent(float progress);

}  // namespace ms::fmt
