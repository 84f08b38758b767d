#include "instruments.hpp"

namespace soundgen {

Recipe voice(const std::string& name, double length, Player play, double width, std::uint64_t seed,
             Player finish) {
  return {name, [=](int rate) {
            Mono out = silence(length, rate);
            play(out, rate);
            if (finish) finish(out, rate);
            return widen(out, rate, width, seed);
          }};
}

}  // namespace soundgen
