// The solid span writer's held-back spans.
#include "display/internal/fill_edge.h"

namespace hvr {

namespace fill_detail {

constinit std::array<vmem_span, held_rows> held_spans{};

}  // namespace fill_detail

}  // namespace hvr
