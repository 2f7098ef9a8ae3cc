/*
 * Turns a progress fraction into percentage text.
 */
#include "Scripts/UI/PercentText.h"

#include <algorithm>
#include <cmath>

#include "Scripts/UI/TextFormat.h"

namespace ms::fmt {

std::string Percent(float progress) {
  float pct = progress * 100.f;
  // std::clamp does not catch NaN, so it becomes 0 here.
  if (std::isnan(pct)) pct = 0;
  return F2(std::clamp(pct, 0.f, 100.f)) + "%";
}

}  // namespace ms::fmt
