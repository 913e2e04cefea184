// Deferred links between records that the level data names by placement id.
// A reader registers the field that is to receive a pointer; once every
// record is loaded, the links are resolved through a finder for the field's
// own record type, so a field can only ever receive what it is declared as.
#pragma once

#include <concepts>
#include <cstdint>
#include <forward_list>
#include <type_traits>

using PlacementId = int32_t;

// The id that the level data writes for "no link".
constexpr PlacementId kNoPlacementId = -1;

template <class T>
class IdLinkList {
public:
    // Records are allocated before their fields are registered and are not
    // moved until the links are resolved.
    void Add(T** target, PlacementId id) { nodes_.push_front({target, id}); }

    // Drops every node and writes nothing: after a failed load the targets
    // may be gone.
    void Clear() { nodes_.clear(); }

    bool IsEmpty() const { return nodes_.empty(); }

    // Writes find(id), or null for kNoPlacementId, into every target, newest
    // first, and drops the nodes.
    template <class Find>
        requires std::same_as<std::invoke_result_t<Find&, PlacementId>, T*>
    void Resolve(Find find) {
        for (const Node& node : nodes_) *node.target = node.id == kNoPlacementId ? nullptr : find(node.id);
        nodes_.clear();
    }

private:
    struct Node {
        T** target;
        PlacementId id;
    };
    std::forward_list<Node> nodes_;
};

struct Vehicle;

// The vehicle reader's links (the linked vehicle and the partner); the object
// world resolves them with its vehicle finder once the level is loaded.
extern IdLinkList<Vehicle> VehicleIdLinks;

void AddIdLink(Vehicle** field, PlacementId id);
// Called when a load begins or fails part-way, before records are freed.
void ClearIdLinks();
