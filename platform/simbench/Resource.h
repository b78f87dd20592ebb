// A VISA instrument of the bench, reachable under one or more descriptors: a
// carrier module with function cards in its positions, or any other
// instrument.
#ifndef SIMBENCH_RESOURCE_H
#define SIMBENCH_RESOURCE_H

#include "BenchDescription.h"
#include "Card.h"

#include <memory>
#include <string>
#include <vector>

namespace simbench {

class Resource
{
public:
    explicit Resource(const ResourceSpec &spec);

    const ResourceSpec &spec() const { return m_spec; }
    ResourceSpec &spec() { return m_spec; }
    const std::vector<std::string> &canonicalNames() const { return m_canonical; }

    int interfaceType() const;
    // How long each call on the resource takes: its own time, else its
    // interface's default.
    int64_t callLatencyNs() const;
    static int64_t defaultCallLatencyNs(int interfaceType);
    bool isCarrier() const { return m_spec.carrier; }
    int positions() const { return m_spec.positions; }
    // The card in a position (1..positions), null when empty.
    Card *card(int position) const;
    std::vector<Card *> cards() const;

private:
    ResourceSpec m_spec;
    std::vector<std::string> m_canonical;
    std::vector<std::unique_ptr<Card>> m_cards; // index = position - 1
};

} // namespace simbench

#endif
