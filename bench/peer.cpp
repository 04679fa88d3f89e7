#include "peer.h"

#include <cmath>

#include "eval/internal_functions.h"

namespace bench {

namespace {

// pmt as Calcorra computes it: the loan payment per period.
double payment(double amount, double rate, double periods) {
  if (rate == 0.0) return amount / periods;
  return (amount * rate) / (1.0 - std::pow(1.0 + rate, -periods));
}

double call1(void* function, double a) {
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

}  // namespace

void PeerSession::prepare(mu::Parser& parser) {
  parser.DefineFun("fact", calcorra::sixteenBitFactorial);
  parser.DefineFun("pmt", payment);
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

}  // namespace bench
