#pragma once

#include "ui/PropertyPage.h"

namespace pld::test {

// A page with nothing on it, standing in a wizard for the pages around the one under test.
class PlainPage : public PropertyPage {
public:
    explicit PlainPage(Prompts& prompts) : PropertyPage(prompts, "Step") {}
};

} // namespace pld::test
