// The shape, size and colour of every map-object type, in type order.
#include "ObjectModels.h"

namespace object_models {

namespace {

constexpr Remains N = Remains::None;
constexpr Remains S = Remains::Standing;
constexpr Remains X = Remains::Scattered;

}  // namespace

const ObjectModelRow kObjectModelRows[184] = {
    // Class 1: buildings.
    {Shape::Hut, 1400, 500, 800, 0x8A6A4A, 0, S, false},        // bigstable
    {Shape::House, 1100, 720, 900, 0xC8B8A0, 1, S, false},      // caseron
    {Shape::Church, 900, 1400, 1600, 0xB0A898, 0, S, false},    // church
    {Shape::House, 1000, 600, 800, 0xD0C0A0, 1, S, false},      // farmhouse
    {Shape::House, 800, 550, 700, 0xE0D8C8, 1, S, false},       // house1
    {Shape::House, 900, 650, 750, 0xC8C0B8, 2, S, false},       // house2
    {Shape::House, 700, 450, 650, 0xB89878, 0, S, false},       // house3rural
    {Shape::House, 850, 600, 700, 0xD8D0B0, 1, S, false},       // house4
    {Shape::House, 700, 420, 600, 0xA89070, 0, S, false},       // house5rural
    {Shape::House, 900, 700, 800, 0xE8E0D0, 1, S, false},       // house6
    {Shape::Hut, 900, 400, 600, 0x906848, 0, S, false},         // stable
    {Shape::House, 850, 650, 750, 0xF0E8D8, 1, S, false},       // tudorhouse
    {Shape::House, 1000, 580, 850, 0xC0A888, 1, S, false},      // farmhouse 02
    {Shape::House, 700, 450, 700, 0xB8A080, 0, S, false},       // house7rural
    {Shape::House, 800, 600, 700, 0xD0C8C0, 1, S, false},       // house8
    {Shape::Tower, 400, 900, 400, 0x9C9488, 0, S, false},       // turret
    {Shape::House, 1100, 650, 750, 0xF0E0C8, 1, S, false},      // tudorhouse2L
    {Shape::House, 1200, 600, 750, 0xD8C8B0, 1, S, false},      // house9L
    {Shape::House, 900, 800, 800, 0xE8D8C0, 1, S, false},       // tudorhouse3U
    {Shape::Factory, 1600, 700, 1000, 0xA05040, 1, S, false},   // factory
    {Shape::Church, 800, 1200, 1400, 0xA8A090, 0, S, false},    // church2
    {Shape::Hut, 900, 450, 650, 0xE0D0B8, 0, S, false},         // tudorstable
    {Shape::Hut, 1400, 400, 600, 0x707860, 0, S, false},        // barracon
    {Shape::Tower, 300, 700, 300, 0x806040, 0, S, false},       // puesto de vigilancia
    {Shape::Factory, 1500, 650, 900, 0x984838, 2, S, false},    // factory_chim
    {Shape::House, 1000, 800, 900, 0xB8B0A8, 1, S, false},      // agebuilding02
    {Shape::House, 900, 700, 800, 0xF0E4D0, 1, S, false},       // house10Tudor
    {Shape::Station, 1600, 550, 700, 0xB07858, 0, S, false},    // railway
    // Class 2: walls, fences, gates, sandbags and bridges.
    {Shape::Pillar, 80, 200, 80, 0x9C968C, 0, S, false},        // pilon wallstone 1
    {Shape::Pillar, 90, 220, 90, 0x948E84, 0, S, false},        // pilon wallstone 2
    {Shape::Pillar, 100, 240, 100, 0x8C867C, 0, S, false},      // pilon wallstone 3
    {Shape::Pillar, 110, 260, 110, 0xA49E94, 0, S, false},      // pilon wallstone 4
    {Shape::Wall, 500, 180, 50, 0x9C968C, 0, S, false},         // wallstone 1
    {Shape::Wall, 400, 160, 50, 0x948E84, 0, S, false},         // wallstone 2
    {Shape::Wall, 600, 200, 60, 0x8C867C, 0, S, false},         // wallstone 3
    {Shape::Wall, 300, 150, 50, 0xA49E94, 0, S, false},         // wallstone 4
    {Shape::Fence, 500, 200, 40, 0x6C6C70, 0, S, false},        // wallstone 5 verja
    {Shape::Wall, 400, 140, 50, 0x9A948A, 0, S, false},         // wallstone 6
    {Shape::Gate, 200, 120, 20, 0xF0F0F0, 0, X, false},         // whitefence door der
    {Shape::Gate, 200, 120, 20, 0xF0F0F0, 0, X, false},         // whitefence door izq
    {Shape::Fence, 400, 120, 20, 0xF0F0F0, 0, X, false},        // whitefence
    {Shape::Gate, 200, 120, 20, 0x8A6440, 0, X, false},         // woodfence door der
    {Shape::Gate, 200, 120, 20, 0x8A6440, 0, X, false},         // woodfence door izq
    {Shape::Fence, 400, 120, 20, 0x8A6440, 0, X, false},        // woodfence
    {Shape::Sandbags, 300, 80, 100, 0xB0A070, 0, S, false},     // sacos
    {Shape::Sandbags, 400, 100, 100, 0xA89868, 0, S, false},    // sacosB
    {Shape::Sandbags, 200, 120, 100, 0xB8A878, 0, S, false},    // sacosC
    {Shape::Bridge, 1200, 300, 600, 0x8C8478, 0, N, false},     // puente_tunel
    {Shape::Bridge, 1500, 350, 600, 0x847C70, 0, N, false},     // puente_tunel2
    {Shape::Gate, 300, 200, 20, 0x404448, 0, S, false},         // puertaferro
    {Shape::Gate, 400, 220, 20, 0x383C40, 0, S, false},         // puertaferro2
    {Shape::Gate, 300, 180, 20, 0x7A5A38, 0, X, false},         // puertafusta
    {Shape::Gate, 400, 180, 20, 0x725232, 0, X, false},         // puertafusta2
    {Shape::Pillar, 90, 220, 90, 0x5E7848, 0, S, false},        // pilon ivystone
    {Shape::Wall, 500, 200, 50, 0x5A7444, 0, S, false},         // wallivy 1
    {Shape::Wall, 400, 180, 50, 0x627C4C, 0, S, false},         // wallivy 2
    {Shape::Fence, 400, 200, 20, 0x7E5C3A, 0, X, false},        // tapiafusta
    {Shape::Fence, 300, 200, 20, 0x765636, 0, X, false},        // tapiafusta2
    {Shape::Fence, 500, 220, 20, 0x86603E, 0, X, false},        // tapiafusta3
    {Shape::Fence, 200, 180, 20, 0x6E5032, 0, X, false},        // tapiafusta4
    {Shape::Wall, 500, 300, 60, 0x908A80, 0, S, false},         // wallstone_hi
    {Shape::Ruin, 500, 150, 60, 0x8C8880, 0, N, false},         // muro derruido
    {Shape::Ruin, 400, 120, 60, 0x84807A, 0, N, false},         // muro derruido 02
    {Shape::Ruin, 600, 180, 60, 0x949088, 0, N, false},         // muro derruido 03
    {Shape::Wall, 500, 200, 50, 0xA04A38, 0, S, false},         // muro ladrillos
    {Shape::Wire, 400, 150, 10, 0x606060, 0, X, false},         // alambradaverja
    {Shape::Wire, 400, 80, 60, 0x585450, 0, X, false},          // alambrespinos
    // Class 3: props.
    {Shape::Barrel, 80, 100, 80, 0xE8E8E8, 0, X, false},        // barril blanco
    {Shape::Barrel, 80, 100, 80, 0xC03020, 0, X, false},        // barril rojo
    {Shape::Box, 150, 150, 150, 0x9A7A50, 0, X, false},         // bigbox1
    {Shape::Box, 180, 160, 180, 0x927248, 0, X, false},         // bigbox2
    {Shape::Box, 200, 180, 200, 0x8A6A40, 0, X, false},         // bigbox3
    {Shape::BoxGroup, 250, 150, 200, 0x9A7A50, 0, X, false},    // box group1
    {Shape::BoxGroup, 300, 160, 220, 0x927248, 0, X, false},    // box group2
    {Shape::BoxGroup, 220, 140, 180, 0x8A6A40, 0, X, false},    // box group3
    {Shape::Hedgehog, 150, 120, 150, 0x7A5A38, 0, S, false},    // crossed wood
    {Shape::Gravestone, 60, 90, 20, 0x9A9A9A, 0, S, false},     // lapida1
    {Shape::Gravestone, 70, 100, 20, 0x8E8E8E, 0, S, false},    // lapida2
    {Shape::Gravestone, 80, 80, 20, 0xA6A6A6, 0, S, false},     // lapida3
    {Shape::Sign, 200, 150, 10, 0xE0D8B0, 0, S, false},         // longsignal1
    {Shape::Sign, 220, 160, 10, 0xD8D0A8, 0, S, false},         // longsignal2
    {Shape::Sign, 240, 150, 10, 0xE8E0B8, 0, S, false},         // longsignal3
    {Shape::Sign, 260, 170, 10, 0xD0C8A0, 0, S, false},         // longsignal4
    {Shape::BoxGroup, 150, 80, 120, 0xF0F0F0, 0, X, false},     // medicinebox group1
    {Shape::BoxGroup, 180, 90, 140, 0xE8E8E8, 0, X, false},     // medicinebox group2
    {Shape::Box, 60, 40, 40, 0xF8F8F8, 0, X, false},            // medicinebox
    {Shape::Post, 30, 500, 30, 0x5A4A3A, 0, S, false},          // poste de luz
    {Shape::Post, 20, 150, 20, 0x7A5A38, 0, S, false},          // stake1
    {Shape::Post, 20, 130, 20, 0x725232, 0, S, false},          // stake2
    {Shape::Post, 20, 170, 20, 0x6A4A2A, 0, S, false},          // stake3
    {Shape::Box, 100, 60, 60, 0x6A7040, 0, X, false},           // wood amno box
    {Shape::Box, 80, 80, 80, 0x9A7A50, 0, X, false},            // wood box
    {Shape::Box, 60, 40, 60, 0x6A7040, 0, X, false},            // wood bullet box
    {Shape::Barrel, 80, 100, 80, 0x4A7040, 0, X, false},        // barril verde
    {Shape::Sign, 100, 200, 10, 0xE8D040, 0, S, false},         // achtung signal
    {Shape::Sign, 40, 70, 20, 0xE8E8E0, 0, S, false},           // cuenta km3
    {Shape::Sign, 40, 70, 20, 0xE0E0D8, 0, S, false},           // cuenta km5
    {Shape::Sign, 40, 70, 20, 0xF0F0E8, 0, S, false},           // cuenta km10
    {Shape::Sign, 40, 70, 20, 0xD8D8D0, 0, S, false},           // cuenta km13
    {Shape::Sign, 40, 70, 20, 0xE4E4DC, 0, S, false},           // cuenta km18
    {Shape::Flag, 200, 500, 10, 0xC02020, 0, S, false},         // bandera nazi
    {Shape::Barrier, 500, 120, 30, 0xD0D0D0, 0, S, false},      // barreragrande
    {Shape::Barrier, 300, 100, 30, 0xD8D8D8, 0, S, false},      // barrerapequenya
    {Shape::Sign, 200, 150, 10, 0x3050A0, 0, S, false},         // blocksignal vimont
    {Shape::Sign, 200, 150, 10, 0x3858A8, 0, S, false},         // blocksignal bayeux
    {Shape::Sign, 200, 150, 10, 0x284898, 0, S, false},         // blocksignal evrecy
    {Shape::Sign, 200, 150, 10, 0x4060B0, 0, S, false},         // blocksignal creully
    {Shape::Sign, 60, 300, 60, 0xE0E0E0, 0, S, false},          // senyaltren01
    {Shape::Sign, 60, 260, 60, 0xD8D8D8, 0, S, false},          // senyaltren02
    {Shape::Hedgehog, 150, 120, 150, 0x505458, 0, S, false},    // crossed metal
    {Shape::Post, 30, 550, 30, 0x4A4A4A, 0, S, false},          // poste de luz guayon
    {Shape::Mine, 80, 12, 80, 0x4A4C3A, 0, X, false},           // mina
    {Shape::Marker, 50, 50, 50, 0xFF00FF, 0, N, false},         // objeto_referencia
    // Class 4: trees, tree lines, hedges, hay and flower pots.
    {Shape::Tree, 600, 1000, 600, 0x3C6A2C, 0, S, true},        // arbol01
    {Shape::Tree, 550, 900, 550, 0x46742E, 0, S, true},         // arbol01b
    {Shape::Tree, 700, 1100, 700, 0x36602A, 0, S, true},        // arbol02
    {Shape::Tree, 650, 1000, 650, 0x406A30, 0, S, true},        // arbol02b
    {Shape::Tree, 500, 800, 500, 0x4C7A34, 0, S, false},        // arbol03
    {Shape::Tree, 450, 750, 450, 0x527E38, 0, S, true},         // arbol03b
    {Shape::Tree, 800, 1200, 800, 0x345C28, 0, S, true},        // arbol04
    {Shape::Tree, 750, 1100, 750, 0x3A6228, 0, S, true},        // arbol04b
    {Shape::Tree, 600, 900, 600, 0x44702E, 0, S, false},        // arbol05
    {Shape::TreeLine, kTreeLineLength, 900, 500, 0x3C6A2C, 0, S, false},   // linearbol01
    {Shape::TreeLine, kTreeLineLength, 850, 500, 0x46742E, 0, S, false},   // linearbol01B
    {Shape::TreeLine, kTreeLineLength, 950, 550, 0x36602A, 0, S, false},   // linearbol02
    {Shape::TreeLine, kTreeLineLength, 900, 550, 0x406A30, 0, S, false},   // linearbol02B
    {Shape::TreeLine, kTreeLineLength, 800, 500, 0x4C7A34, 0, S, false},   // linearbol03
    {Shape::TreeLine, kTreeLineLength, 750, 450, 0x527E38, 0, S, false},   // linearbol03B
    {Shape::TreeLine, kTreeLineLength, 1000, 600, 0x345C28, 0, S, false},  // linearbol04
    {Shape::TreeLine, kTreeLineLength, 950, 600, 0x3A6228, 0, S, false},   // linearbol04B
    {Shape::Hedge, 800, 150, 120, 0x2E5A22, 0, S, false},       // seto01
    {Shape::Tree, 600, 950, 600, 0x3E6C2E, 0, S, true},         // arbol06
    {Shape::Tree, 550, 900, 550, 0x48762F, 0, S, true},         // arbol06b
    {Shape::Tree, 650, 1000, 650, 0x38622A, 0, S, true},        // arbol07
    {Shape::Tree, 600, 950, 600, 0x426C2E, 0, S, false},        // arbol07b
    {Shape::Tree, 500, 850, 500, 0x4E7C36, 0, S, true},         // arbol08
    {Shape::Tree, 450, 800, 450, 0x54803A, 0, S, true},         // arbol08b
    {Shape::Tree, 750, 1150, 750, 0x365E28, 0, S, true},        // arbol09
    {Shape::Tree, 700, 1100, 700, 0x3C642A, 0, S, true},        // arbol09b
    {Shape::Tree, 600, 1000, 600, 0x46722E, 0, S, false},       // arbol10
    {Shape::Tree, 550, 950, 550, 0x4A7630, 0, S, true},         // arbol10b
    {Shape::Tree, 650, 1050, 650, 0x3A662C, 0, S, true},        // arbol11
    {Shape::Tree, 600, 1000, 600, 0x44702E, 0, S, true},        // arbol11b
    {Shape::Tree, 700, 1100, 700, 0x3E682C, 0, S, true},        // arbol12
    {Shape::Tree, 650, 1050, 650, 0x486E30, 0, S, false},       // arbol12b
    {Shape::Tree, 500, 800, 500, 0x507C36, 0, S, true},         // arbol13
    {Shape::Tree, 450, 750, 450, 0x56823A, 0, S, true},         // arbol13b
    {Shape::Tree, 800, 1200, 800, 0x325A26, 0, S, true},        // arbol14
    {Shape::Tree, 750, 1150, 750, 0x386028, 0, S, true},        // arbol14b
    {Shape::Tree, 600, 900, 600, 0x42702E, 0, S, false},        // arbol15
    {Shape::Tree, 550, 850, 550, 0x4C7432, 0, S, true},         // arbol15b
    {Shape::Tree, 650, 1000, 650, 0x3C682C, 0, S, true},        // arbol16
    {Shape::Tree, 600, 950, 600, 0x466E30, 0, S, true},         // arbol16b
    {Shape::Tree, 700, 1050, 700, 0x40662C, 0, S, true},        // arbol17
    {Shape::Tree, 650, 1000, 650, 0x4A7230, 0, S, false},       // arbol17b
    {Shape::Tree, 550, 900, 550, 0x4E7A34, 0, S, true},         // arbol18
    {Shape::Tree, 500, 850, 500, 0x527E38, 0, S, true},         // arbol18b
    {Shape::Hay, 200, 150, 150, 0xD8C070, 0, X, false},         // heno
    {Shape::TreeLine, kTreeLineLength, 900, 500, 0x44702E, 0, S, false},   // linearbol05
    {Shape::TreeLine, kTreeLineLength, 850, 500, 0x4A7630, 0, S, false},   // linearbol05B
    {Shape::TreeLine, kTreeLineLength, 950, 550, 0x3A662C, 0, S, false},   // linearbol06
    {Shape::TreeLine, kTreeLineLength, 900, 550, 0x426C2E, 0, S, false},   // linearbol06B
    {Shape::Pot, 60, 70, 60, 0xA05A38, 0, X, false},            // macetabarro
    {Shape::Pot, 60, 60, 60, 0x8A6440, 0, X, false},            // macetafusta
    {Shape::Pot, 70, 60, 70, 0x9A968C, 0, X, false},            // macetapiedra
    {Shape::Pot, 40, 40, 40, 0xB06840, 0, X, false},            // minimaceta
    {Shape::Hedge, 600, 180, 120, 0x325E26, 0, S, false},       // seto02
    {Shape::TreeLine, kTreeLineLength, 1000, 600, 0x386428, 0, S, false},  // linearbol_3d
    // Class 5: pick-up items.
    {Shape::Item, 100, 100, 100, 0xD02020, 0, N, false},        // Item AP
    {Shape::Item, 100, 100, 100, 0xE0C020, 0, N, false},        // Item FUEL
    {Shape::Item, 100, 100, 100, 0xE07020, 0, N, false},        // Item HE
    {Shape::Item, 100, 100, 100, 0x9030C0, 0, N, false},        // Item PH
    {Shape::Item, 100, 100, 100, 0xF0F0F0, 0, N, false},        // Item SOS
    {Shape::Item, 100, 100, 100, 0x2050D0, 0, N, false},        // Item HVAP
    {Shape::Item, 100, 100, 100, 0x7090A0, 0, N, false},        // Item avion
    // Class 6: bushes.
    {Shape::Bush, 200, 150, 200, 0x4A7A30, 0, N, false},        // arbusto01
    {Shape::Bush, 180, 130, 180, 0x527E34, 0, N, false},        // arbusto02
    {Shape::Bush, 220, 170, 220, 0x447430, 0, N, false},        // arbusto03
    {Shape::Bush, 160, 120, 160, 0x5A8438, 0, N, false},        // arbusto04
    {Shape::Bush, 240, 180, 240, 0x3E6C2C, 0, N, false},        // arbusto05
    {Shape::Bush, 200, 140, 200, 0x608A3C, 0, N, false},        // arbusto06
    {Shape::Bush, 260, 200, 260, 0x3A6828, 0, N, false},        // arbusto07
    {Shape::Bush, 150, 110, 150, 0x6A9040, 0, N, false},        // arbusto08
    {Shape::Bush, 230, 160, 230, 0x4E7C34, 0, N, false},        // arbusto09
};

}  // namespace object_models
