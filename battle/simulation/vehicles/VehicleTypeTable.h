// The 45 vehicle types' fixed columns: name, side and target value, in type
// order. The name is the type's key in every data file (its model files, its
// physics section, its effect definitions). A header of its own, with no
// library behind it, so that the sample-data generator names its files from
// this same table.
#pragma once

#include <cstdint>

#include "battle/simulation/common/TypeModels.h"

// Sides of the battle: vehicles of one side are allies.
enum VehicleSide : int32_t {
    SideAllied = 0,
    SideGerman = 1,
    SideNeither = 2,  // the air-strike aircraft
};

struct VehicleTypeRow {
    const char* name;
    int32_t side;
    int8_t targetValue;  // -1, 0, 5 or 10: the type's worth to an AI gunner
};

inline constexpr VehicleTypeRow kVehicleTypeRows[kVehicleTypeCount] = {
    {"Sherman", SideAllied, 10},
    {"ShermanB", SideAllied, 10},
    {"panzerVpanther", SideGerman, 10},
    {"USHalfTrack", SideAllied, 5},
    {"hanomagSdkfz251", SideGerman, 5},
    {"hanomagSdkfz251x2", SideGerman, 5},
    {"US Ambulance", SideAllied, -1},
    {"US Truck", SideAllied, 0},
    {"US Jeep", SideAllied, 0},
    {"US Jeep Assault", SideAllied, 0},
    {"Sturmgeschutz 1 sin", SideGerman, 10},
    {"Sturmgeschutz 2 sin", SideGerman, 10},
    {"Sturmgeschutz 3 sin", SideGerman, 10},
    {"Sturmgeschutz 1 ARMOR", SideGerman, 10},
    {"Sturmgeschutz 2 ARMOR", SideGerman, 10},
    {"Sturmgeschutz 3 ARMOR", SideGerman, 10},
    {"Pzkpfw IV Amarillo sin", SideGerman, 10},
    {"Pzkpfw IV Azul sin", SideGerman, 10},
    {"Pzkpfw IV Verde sin", SideGerman, 10},
    {"Pzkpfw IV Gris sin", SideGerman, 10},
    {"Pzkpfw IV Amarillo ARMOR", SideGerman, 10},
    {"Pzkpfw IV Azul ARMOR", SideGerman, 10},
    {"Pzkpfw IV Verde ARMOR", SideGerman, 10},
    {"Pzkpfw IV Gris ARMOR", SideGerman, 10},
    {"KubelWagen1", SideGerman, 0},
    {"KubelWagen2", SideGerman, 0},
    {"OpelBlitz1", SideGerman, 0},
    {"OpelBlitz2", SideGerman, 0},
    {"GermanAmbulance", SideGerman, -1},
    {"M40c", SideAllied, 5},
    {"m26 pershing", SideAllied, 10},
    {"german75mm", SideGerman, 5},
    {"german88mm", SideGerman, 5},
    {"Hummel", SideGerman, 10},
    {"thunderbolt", SideNeither, -1},
    {"tigerx1", SideGerman, 10},
    {"tigerx2", SideGerman, 10},
    {"tigerx3", SideGerman, 10},
    {"tigerx4", SideGerman, 10},
    {"barge", SideAllied, -1},
    {"german75mmbunker", SideGerman, 0},
    {"german88mmbunker", SideGerman, 0},
    {"panzerVpantherX2", SideGerman, 10},
    {"panzerVpantherX3", SideGerman, 10},
    {"hanomagSdkfz251x3 cannon75", SideGerman, 10},
};
