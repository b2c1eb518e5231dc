#pragma once

#include "gpu/module_handle.h"
#include "outside/gfxkit.h"

#include <optional>

// Holds the GPU information library, which it loads at the first question. It takes no lock.
class CGfxkitLoader
{
public:
    CGfxkitLoader() = default;
    ~CGfxkitLoader();

    // NULL when the library or its entry is missing. The utility stays the holder's.
    IGfxkitUtility* LoadUtility();

    // 0 without the utility.
    UINT32 QueryItem(UINT32 item);

    // Asks only once.
    UINT32 GetItem42();

private:
    CModuleHandle m_module;
    IGfxkitUtility* m_pUtility = nullptr;
    std::optional<UINT32> m_item42;
};
