#include "PolynomialRegression.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace
{

// Whether values holds at least `wanted` different values. A linear scan
// rather than a sort, so that NaN cannot upset the ordering.
template <typename TYPE> bool hasDistinctValues(const std::vector<TYPE> &values, std::size_t wanted)
{
    if (wanted > values.size())
        return false;
    std::vector<TYPE> seen;
    for (const TYPE &v : values) {
        if (seen.size() >= wanted)
            break;
        if (std::find(seen.cbegin(), seen.cend(), v) == seen.cend())
            seen.push_back(v);
    }
    return seen.size() >= wanted;
}

} // namespace

template <typename TYPE>
bool PolynomialRegression<TYPE>::fit(const std::vector<TYPE> &x, const std::vector<TYPE> &y, const int &order,
                                     std::vector<TYPE> &coefficients)
{
    if (x.size() != y.size())
        throw std::runtime_error("The size of x & y arrays are different");
    if (x.empty())
        throw std::runtime_error("The size of x or y arrays is 0");
    // Too few distinct abscissae make the normal matrix singular; rounding
    // would only turn its zero pivot into a tiny one, so test it up front.
    if (order < 0 || !hasDistinctValues(x, std::size_t(order) + 1))
        return false;

    const int n = order;
    const int rhs = n + 1; // column of the right-hand side

    std::vector<TYPE> powerSums(2 * n + 1, TYPE(0));
    for (int k = 0; k <= 2 * n; ++k) {
        for (const TYPE &xj : x)
            powerSums[k] += std::pow(xj, k);
    }

    std::vector<std::vector<TYPE>> b(n + 1, std::vector<TYPE>(n + 2, TYPE(0)));
    for (int i = 0; i <= n; ++i) {
        for (int k = 0; k <= n; ++k)
            b[i][k] = powerSums[i + k];
        for (std::size_t j = 0; j < x.size(); ++j)
            b[i][rhs] += std::pow(x[j], i) * y[j];
    }

    // Bring the largest signed leading entry up, row by row.
    for (int i = 0; i <= n; ++i) {
        for (int k = i + 1; k <= n; ++k) {
            if (b[i][i] < b[k][i])
                std::swap(b[i], b[k]);
        }
    }

    for (int i = 0; i < n; ++i) {
        if (b[i][i] == TYPE(0))
            return false;
        for (int k = i + 1; k <= n; ++k) {
            const TYPE t = b[k][i] / b[i][i];
            for (int j = 0; j <= rhs; ++j)
                b[k][j] -= t * b[i][j];
        }
    }
    if (b[n][n] == TYPE(0))
        return false;

    std::vector<TYPE> a(n + 1, TYPE(0));
    for (int i = n; i >= 0; --i) {
        a[i] = b[i][rhs];
        for (int j = 0; j <= n; ++j) {
            if (j != i)
                a[i] -= b[i][j] * a[j];
        }
        a[i] /= b[i][i];
    }

    if (!std::all_of(a.cbegin(), a.cend(), [](const TYPE &v) { return std::isfinite(v); }))
        return false;
    coefficients = a;
    return true;
}

template class PolynomialRegression<double>;
