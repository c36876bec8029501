/*
 * Loads the detail of the guide a list selection points to and wipes it whenever that selection
 * stops being valid. The constructor subscribes to the list's notifications and registers
 * `_clearMemory` as the selection's clear callback. `load` fetches through a repository made by
 * the factory and keeps the answer only if the selection is still valid when it arrives.
 * `_changed` wipes the detail once a list change invalidates the selection. `dispose` detaches
 * from the selection and the list, then releases the selection so the list may hand out another.
 */
#include "features/guides/guide_detail_controller.h"

#include <utility>

#include "features/guides/guide_list_controller.h"
#include "model/text/source_text.h"

namespace vdl {

namespace {

// Fallback text, then texts by failure kind, then texts by refusal, all read through `messageFrom`
// in `message()`. Contract and XML failures share one text.
const FailureMessages kMessages{
    N_("Não foi possível consultar o detalhe local da guia."),
    {
        {MobFailureKind::contract, N_("A resposta do detalhe da guia não corresponde ao contrato esperado.")},
        {MobFailureKind::xml, N_("A resposta do detalhe da guia não corresponde ao contrato esperado.")},
        {MobFailureKind::timeout, N_("A consulta do detalhe demorou demasiado.")},
        {MobFailureKind::soapFault, N_("O serviço não conseguiu processar o detalhe da guia.")},
    },
    {
        {Refusal::session, N_("A sessão não está válida. Entre novamente.")},
        {Refusal::context, N_("O contexto não está autorizado. Escolha novamente o perfil.")},
        {Refusal::guideNotFound, N_("A guia não está disponível para este contexto.")},
    },
};

}  // namespace

GuideDetailController::GuideDetailController(RepositoryFactory repositoryFactory, GuideDetailSelectionPtr selection)
    : _selection(std::move(selection)), _repositoryFactory(std::move(repositoryFactory)) {
  // A list that is already gone leaves the subscription empty, and the detail then follows only
  // the selection's clear callback.
  if (const auto list = _selection->listController())
    _listSubscription = tk::ListenerSubscription(*list, [this] { _changed(); });
  // Removed again in dispose() and in the destructor, so the raw pointer never dangles.
  _selection->setOnClear([this] { _clearMemory(); });
}

GuideDetailController::~GuideDetailController() { _selection->setOnClear(nullptr); }

std::string GuideDetailController::message() const {
  // The repository throws `sessionMissing` when the selection is no longer valid or belongs to
  // another store. The text therefore asks the user to pick a guide again rather than to log in.
  if (failure() == MobFailureKind::sessionMissing) {
    // Worded after the profile of the list the guide was chosen from.
    const auto list = _selection->listController();
    // A missing list or an unbound context falls through to the producer wording.
    const AuthorizedContextPtr context = list ? list->boundContext() : nullptr;
    if (context && context->profile() == AuthorizedProfile::transporter)
      return N_("Selecione uma guia da lista válida do Transportador — Gestor.");
    if (context && context->profile() == AuthorizedProfile::recipient)
      return N_("Selecione uma guia da lista válida do Destinatário.");
    return N_("Selecione uma guia da lista válida do Produtor.");
  }
  return messageFrom(kMessages);
}

tk::Task<void> GuideDetailController::load() {
  // A load while one is running, or after dispose, does nothing.
  if (disposed() || _busy) co_return;
  // Keeps the controller alive across the `co_await`, because the lambda captures `this`.
  const auto self = shared_from_this();
  _detail.reset();
  // The earlier detail is dropped first. `_busy` is true only for a valid selection, and
  // `startRequest` is given that flag.
  _busy = _selection->valid();
  if (!startRequest(_busy)) co_return;

  // A local copy, captured by reference and held in the coroutine frame for as long as the request
  // runs.
  const auto selection = _selection;
  RequestOutcome outcome = co_await run(_repositoryFactory, [this, &selection](GuideDetailRepository& repository) {
    return repository.fetch(selection, trace(), cancellable());
  });
  // An answer for a list that changed meanwhile (or a closed route) changes nothing.
  if (valid()) {
    // A transport or refusal failure comes first. A successful answer with no detail in it counts
    // as a business failure.
    if (outcome.failure) {
      fail(*outcome.failure, outcome.refusal);
    } else if (!outcome.dataset->guideDetail()) {
      fail(MobFailureKind::business);
    } else {
      _detail = outcome.dataset->guideDetail();
      succeed();
    }
  }
  // Cleared on every path, and listeners hear of it even when the answer was discarded.
  _busy = false;
  if (!disposed()) notifyListeners();
}

void GuideDetailController::_clearMemory() {
  _detail.reset();
  resetState();
}

void GuideDetailController::_changed() {
  // List notifications that leave the selection valid keep the loaded detail.
  if (valid()) return;
  _clearMemory();
  if (!disposed()) notifyListeners();
}

void GuideDetailController::dispose() {
  if (disposed()) return;
  // The base dispose runs first, so `disposed()` is already true for anything the later steps
  // trigger. The selection is released last, which lets the list select again.
  RequestCore::dispose();
  _detail.reset();
  _selection->setOnClear(nullptr);
  _listSubscription.reset();
  _selection->release();
}

}  // namespace vdl
