#pragma once
// Floats as the shortest decimal that reads back as the same float: 52.5f is "52.5",
// 0.1f is "0.1", never the longer digits of the double a float widens to.

#include <string>

namespace core {

class FloatText {
  public:
    // Fixed notation, never an exponent: "52.5", "35", "0.0001", "100000000000000000000".
    static std::string ShortestFixed(float value);
    // The double nearest to that shortest decimal (0.1f -> 0.1): what a float is worth
    // written as JSON, whose numbers are doubles.
    static double NearestDouble(float value);
};

}  // namespace core
