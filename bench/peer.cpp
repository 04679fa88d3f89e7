/*
 * Sets muparser up to compute the same formulas as Calcorra, through memory shared by address.
 * Each custom function is a parser whose variables are bound to its own parameter slots, and
 * callbacks fill those slots before evaluating the body. A chain's parsers read x from the session
 * and each other's results from one value array, so the session and chain must outlive their
 * parsers.
 */
#include "peer.h"

#include <algorithm>
#include <cmath>

#include "eval/internal_functions.h"

namespace bench {

namespace {

// pmt as Calcorra computes it: the loan payment per period.
double payment(double amount, double rate, double periods) {
  // A zero rate would make the general formula 0/0.
  if (rate == 0.0) return amount / periods;
  return (amount * rate) / (1.0 - std::pow(1.0 + rate, -periods));
}

double call1(void* function, double a) {
  // muparser evaluates arguments before calling, so a nested f(f(x)) is done with the slot before
  // the outer call writes it.
  auto* f = static_cast<PeerFunction*>(function);
  f->parameters[0] = a;
  return f->body.Eval();
}

double call2(void* function, double a, double b) {
  auto* f = static_cast<PeerFunction*>(function);
  f->parameters[0] = a;
  f->parameters[1] = b;
  return f->body.Eval();
}

// Where the chain "data" keeps the value of the variable "name", for the
// parser that meets the name; none (an error of the parser) for a name the
// chain does not define.
double* chainVariable(const char* name, void* data) {
  auto* chain = static_cast<PeerChain*>(data);
  auto found = std::find(chain->names.begin(), chain->names.end(), name);
  return found == chain->names.end() ? nullptr : &chain->values[size_t(found - chain->names.begin())];
}

}  // namespace

void PeerSession::prepare(mu::Parser& parser) {
  parser.DefineFun("fact", calcorra::sixteenBitFactorial);
  parser.DefineFun("pmt", payment);
  // Parsers keep the raw function pointers, which stay valid as the vector grows because each
  // function has its own allocation. Passing false stops muparser folding calls with constant
  // arguments while parsing.
  for (const auto& function : functions) {
    const std::string& name = function->name;
    if (function->arity == 1)
      parser.DefineFunUserData(name, call1, function.get(), false);
    else
      parser.DefineFunUserData(name, call2, function.get(), false);
  }
}

void PeerSession::define(const CustomDefinition& definition) {
  auto function = std::make_unique<PeerFunction>();
  function->name = definition.name;
  function->arity = int(definition.parameters.size());
  // The function is not in the list yet, so its body cannot call itself.
  prepare(function->body);
  for (size_t p = 0; p < definition.parameters.size(); ++p)
    function->body.DefineVar(definition.parameters[p], &function->parameters[p]);
  function->body.SetExpr(definition.peerBody);
  function->body.Eval();  // parses now, not in the timed loop
  functions.push_back(std::move(function));
}

std::unique_ptr<PeerSession> peerSession() {
  auto session = std::make_unique<PeerSession>();
  for (const CustomDefinition& definition : customDefinitions()) session->define(definition);
  return session;
}

std::unique_ptr<mu::Parser> peerParser(PeerSession& session, const std::string& expression) {
  auto parser = std::make_unique<mu::Parser>();
  session.prepare(*parser);
  parser->DefineVar("x", &session.x);
  parser->DefineVar("y", &session.y);
  parser->SetExpr(expression);
  parser->Eval();
  return parser;
}

std::unique_ptr<PeerChain> peerChain(const RecalculationCase& c) {
  auto chain = std::make_unique<PeerChain>();
  chain->session = peerSession();
  chain->names = c.variableNames;
  // Sized before parsing, since parsers keep addresses into this array; resizing it later would
  // leave them dangling.
  chain->values.assign(c.variableNames.size(), 0.0);
  for (const std::string& body : c.peerBodies) {
    auto parser = std::make_unique<mu::Parser>();
    chain->session->prepare(*parser);
    parser->DefineVar("x", &chain->session->x);
    parser->SetVarFactory(chainVariable, chain.get());
    parser->SetExpr(body);
    // Parsing binds the variables through chainVariable; the result is dropped, as the values are
    // still zeros.
    parser->Eval();
    chain->parsers.push_back(std::move(parser));
  }
  return chain;
}

std::vector<int> dependencyOrder(const PeerChain& chain) {
  // The formulas each formula reads, listed once: muparser parses anew to
  // list them.
  std::vector<std::vector<size_t>> reads(chain.parsers.size());
  // An address minus the array's start is the index of the formula read; x lies outside the array.
  for (size_t k = 0; k < reads.size(); ++k)
    for (const auto& [name, address] : chain.parsers[k]->GetUsedVar())
      if (address != &chain.session->x) reads[k].push_back(size_t(address - chain.values.data()));
  std::vector<bool> computed(reads.size(), false);
  auto ready = [&](size_t k) {
    return std::all_of(reads[k].begin(), reads[k].end(), [&](size_t j) { return computed[j]; });
  };
  std::vector<int> order;
  // If formula 0 reads 1 and 1 reads only x, the first pass appends 1, the second 0, and the third
  // ends the loop. Formulas in a cycle are left out, making the order shorter than the chain.
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t k = 0; k < reads.size(); ++k)
      if (!computed[k] && ready(k)) {
        order.push_back(int(k));
        computed[k] = progress = true;
      }
  }
  return order;
}

void computeChain(PeerChain& chain, const std::vector<int>& order) {
  for (int k : order) chain.values[size_t(k)] = chain.parsers[size_t(k)]->Eval();
}

}  // namespace bench
