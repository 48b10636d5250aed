#pragma once
// The level of the deepest element of a tree TinyXML built, walked without
// recursion (the trees under test are deeper than a stack allows), and the
// most attributes one of its elements has: what the nesting count before a
// parse must never fall short of.
#include <tinyxml.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace vorn::test {

inline int TreeDepth(const TiXmlNode& root, int* outMostAttributes = nullptr)
{
    int deepest = 0;
    int mostAttributes = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            const int childLevel = child->ToElement() ? level + 1 : level;
            deepest = std::max(deepest, childLevel);
            if (const TiXmlElement* e = child->ToElement()) {
                int attributes = 0;
                for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
                    ++attributes;
                mostAttributes = std::max(mostAttributes, attributes);
            }
            pending.emplace_back(child, childLevel);
        }
    }
    if (outMostAttributes)
        *outMostAttributes = mostAttributes;
    return deepest;
}

} // namespace vorn::test
