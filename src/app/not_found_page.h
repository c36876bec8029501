#pragma once
// The page of a route name that leads nowhere: "Página não encontrada", a short
// explanation and "Voltar ao início" (key "not_found_home"), which goes to "/"
// and removes every other route.

#include "toolkit/ui/page.h"

namespace vdl {

class NotFoundPage : public tk::Page {
 public:
  NotFoundPage();
};

}  // namespace vdl
