/*
 * Judges a rendered frame from its pixels and from the widget notes saved with it. CheckFrame
 * first gathers the boxes the interface covers, then measures brightness and colour over the whole
 * image, and counts lawn and leaf pixels in the lower half outside those boxes. Last it looks
 * inside the boxes noted for the coin total and the crosshair. Each check adds its line through
 * Report, and a failed one doesn't stop those after it, except that an image of the wrong size
 * ends the run at once.
 */
#include "render/frame_check.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace ms::framecheck {
namespace {

struct Px {
  float r, g, b;
  float Lum() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};
Px At(const render::ImageRgba& img, int x, int y) {
  const auto* p = img.At(x, y);
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f};
}

// Half-open: x0 and y0 are inside, x1 and y1 are not, so a box from 10 to 20 covers 10 pixels, as
// the scan loops below assume.
struct Box {
  int x0, y0, x1, y1;
  bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

bool Grassy(Px c) { return c.g > c.r && c.g > c.b + 0.06f && c.g > 0.2f; }
// No pixel is both lawn and leaf, since lawn needs green above red. For instance (0.8, 0.5, 0.2)
// is a leaf and (0.3, 0.5, 0.2) is lawn.
bool LeafColoured(Px c) { return c.r > 0.45f && c.r > c.g + 0.12f && c.g > c.b && c.r - c.b > 0.35f; }

// Only ever lowers res.ok, so a later pass can't hide an earlier failure.
void Report(Result& res, bool ok, const std::string& what) {
  res.lines.push_back((ok ? "ok   " : "FAIL ") + what);
  if (!ok) res.ok = false;
}

std::string Percent(double f) {
  std::ostringstream s;
  s.precision(1);
  s << std::fixed << f * 100 << "%";
  return s.str();
}

}  // namespace

Result CheckFrame(const render::ImageRgba& img, const Json& notes) {
  Result res;
  const int w = img.width, h = img.height;
  // The pixel loops and the division by w - 1 rely on this. The cast comes first so that the
  // product is not computed in int.
  if (w < 64 || h < 64 || img.pixels.size() < static_cast<size_t>(w) * h * 4) {
    Report(res, false, "the image is missing or too small");
    return res;
  }
  // Everything the interface covers, kept out of the world checks (orange buttons are not leaves).
  std::vector<Box> ui;
  const Json* widgets = notes.contains("widgets") ? &notes["widgets"] : nullptr;
  if (widgets && widgets->is_object()) {
    for (const auto& [path, wj] : widgets->items()) {
      if (!wj.contains("color") || !wj.contains("rect")) continue;
      const auto& r = wj["rect"];
      const Box b{r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
      // Kept as a box, such a layer would mask every pixel and leave no world to measure.
      if (b.x1 - b.x0 >= w - 2 && b.y1 - b.y0 >= h - 2) continue;  // a full-screen layer
      ui.push_back(b);
    }
  }
  auto inUi = [&](int x, int y) {
    for (const Box& b : ui)
      if (b.Contains(x, y)) return true;
    return false;
  };

  // Blank: (almost) one colour everywhere.
  double sum = 0, sum2 = 0;
  std::set<int> colours;
  double neighbour = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Px c = At(img, x, y);
      const double l = c.Lum();
      sum += l;
      sum2 += l * l;
      // Packs 4 bits per channel, so slight shading doesn't count as new colours. The factor 15.99
      // keeps a full 1.0 at 15: (1.0, 0.5, 0) gives 15, 7, 0, packed as 3952.
      colours.insert((static_cast<int>(c.r * 15.99f) << 8) | (static_cast<int>(c.g * 15.99f) << 4) |
                     static_cast<int>(c.b * 15.99f));
      if (x > 0) {
        const Px d = At(img, x - 1, y);
        neighbour += (std::fabs(c.r - d.r) + std::fabs(c.g - d.g) + std::fabs(c.b - d.b)) / 3.0;
      }
    }
  }
  const double n = static_cast<double>(w) * h;
  // Mean of squares minus square of the mean. Rounding can push that just below zero on a flat
  // image, and the clamp keeps the root from becoming NaN.
  const double stddev = std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
  Report(res, stddev > 0.04 && colours.size() >= 64,
         "not blank: brightness spread " + std::to_string(stddev).substr(0, 5) + ", " +
             std::to_string(colours.size()) + " colours");
  // Garbled: noise makes neighbouring pixels differ wildly; a drawn scene is mostly smooth.
  const double meanStep = neighbour / (static_cast<double>(w - 1) * h);
  Report(res, meanStep < 0.08, "not garbled: mean step between neighbours " + std::to_string(meanStep).substr(0, 5));

  // Ground: the lower half of the world is mostly lawn. Leaves: small leaf-coloured specks on
  // it, with lawn close by on both sides (a tree crown or a red tool in view is a blob, not
  // specks, and does not count but along its thin parts).
  int grass = 0, worldLower = 0, leaves = 0;
  auto grassAt = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && Grassy(At(img, x, y)); };
  auto grassWithin = [&](int x, int y, int dx, int dy) {
    // The reach of 4 sets the widest speck: in a leaf run 7 pixels wide between lawn, only the
    // middle pixel finds grass on both sides, and at 8 wide none does.
    for (int k = 1; k <= 4; ++k)
      if (grassAt(x + dx * k, y + dy * k)) return true;
    return false;
  };
  for (int y = h / 2; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (inUi(x, y)) continue;
      ++worldLower;
      const Px c = At(img, x, y);
      grass += Grassy(c) ? 1 : 0;
      if (LeafColoured(c) && ((grassWithin(x, y, -1, 0) && grassWithin(x, y, 1, 0)) ||
                              (grassWithin(x, y, 0, -1) && grassWithin(x, y, 0, 1))))
        ++leaves;
    }
  // With the lower half wholly covered by widgets the share is 0, which fails the check instead of
  // dividing by zero.
  const double grassShare = worldLower ? static_cast<double>(grass) / worldLower : 0;
  Report(res, grassShare >= 0.15, "ground: " + Percent(grassShare) + " of the lower half is lawn-coloured");
  Report(res, leaves >= 300, "leaves: " + std::to_string(leaves) + " leaf-coloured pixels in specks on the lawn");

  // The coin total: light glyphs on its dark pill, where the HUD put it.
  const Json* coins = widgets && widgets->contains("HUD/Coins/Total") ? &(*widgets)["HUD/Coins/Total"] : nullptr;
  if (!coins) {
    Report(res, false, "coin text: HUD/Coins/Total was not drawn");
  } else {
    const auto& r = (*coins)["rect"];
    // Clipped to the image so that At stays in range. A box wholly outside becomes empty, counts
    // no pixels and fails.
    const Box b{std::max(0, r[0].get<int>()), std::max(0, r[1].get<int>()), std::min(w, r[2].get<int>()),
                std::min(h, r[3].get<int>())};
    int ink = 0, dark = 0;
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x) {
        const float l = At(img, x, y).Lum();
        ink += l > 0.8f ? 1 : 0;
        dark += l < 0.3f ? 1 : 0;
      }
    const std::string text = coins->value("text", std::string());
    Report(res, !text.empty() && ink >= 40 && dark >= 40,
           "coin text \"" + text + "\": " + std::to_string(ink) + " light and " + std::to_string(dark) +
               " dark pixels in its box");
  }

  // The crosshair in the middle, in the colour the game gave it.
  const Json* cross = widgets && widgets->contains("HUD/Crosshair") ? &(*widgets)["HUD/Crosshair"] : nullptr;
  if (!cross || !cross->contains("color")) {
    Report(res, false, "crosshair: HUD/Crosshair was not drawn");
  } else {
    const auto& r = (*cross)["rect"];
    const auto& c = (*cross)["color"];
    const Px want{c[0].get<float>(), c[1].get<float>(), c[2].get<float>()};
    const Box b{std::max(0, r[0].get<int>()), std::max(0, r[1].get<int>()), std::min(w, r[2].get<int>()),
                std::min(h, r[3].get<int>())};
    // Allows 2 pixels for integer halving: in a frame 1280 wide, a box from 632 to 648 has its
    // middle at 640, exactly centred.
    const bool centred = std::abs((b.x0 + b.x1) / 2 - w / 2) <= 2 && std::abs((b.y0 + b.y1) / 2 - h / 2) <= 2;
    int hits = 0;
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x) {
        const Px p = At(img, x, y);
        hits += std::fabs(p.r - want.r) < 0.2f && std::fabs(p.g - want.g) < 0.2f && std::fabs(p.b - want.b) < 0.2f;
      }
    Report(res, centred && hits >= 8,
           std::string("crosshair: ") + (centred ? "centred" : "NOT centred") + ", " + std::to_string(hits) +
               " pixels in its colour");
  }
  return res;
}

}  // namespace ms::framecheck
