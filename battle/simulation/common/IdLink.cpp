/*
 * Keeps one shared list of pending vehicle links; adding leaves the field unwritten.
 */
#include "battle/simulation/common/IdLink.h"

IdLinkList<Vehicle> VehicleIdLinks;

void AddIdLink(Vehicle** field, PlacementId id) { VehicleIdLinks.Add(field, id); }

void ClearIdLinks() { VehicleIdLinks.Clear(); }
