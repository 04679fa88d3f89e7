// The peer: muparser given the same formulas, with fact, pmt and the custom
// functions defined in it.  A custom function is a parser of its own for
// the body, called back with its arguments, as a muparser user would define
// one.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <muParser.h>

#include "workloads.h"

namespace bench {

struct PeerFunction {
  std::string name;
  int arity = 1;
  mu::Parser body;
  std::array<double, 10> parameters{};
};

struct PeerSession {
  double x = kX;
  double y = kY;
  std::vector<std::unique_ptr<PeerFunction>> functions;  // in definition order

  // Defines fact, pmt and the custom functions so far in "parser".
  void prepare(mu::Parser& parser);
  // Adds custom function "definition", whose body may call earlier ones.
  void define(const CustomDefinition& definition);
};

// A peer session with every custom definition.
std::unique_ptr<PeerSession> peerSession();

// A parser for "expression" with the session's functions and x and y,
// parsed once.
std::unique_ptr<mu::Parser> peerParser(PeerSession& session, const std::string& expression);

// W3's formulas for the peer: parser k computes values[k], the value of
// names[k], from x and the variables its expression names.
struct PeerChain {
  std::unique_ptr<PeerSession> session;
  std::vector<std::string> names;
  std::vector<double> values;
  std::vector<std::unique_ptr<mu::Parser>> parsers;
};
std::unique_ptr<PeerChain> peerChain(const RecalculationCase& c);

// The order in which a spreadsheet evaluates the chain's formulas: each one
// after every formula whose value it reads.  Each parser compiles its
// expression again at its next Eval.
std::vector<int> dependencyOrder(const PeerChain& chain);

// Evaluates the chain's formulas once each, in "order".
void computeChain(PeerChain& chain, const std::vector<int>& order);

}  // namespace bench
