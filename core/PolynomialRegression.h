#pragma once

#include <vector>

// Least-squares polynomial fit: solves the normal equations by Gaussian
// elimination. Stateless; callers create one on the stack and call fit().
// Built for double (see the explicit instantiation below).
template <typename TYPE> class PolynomialRegression
{
public:
    PolynomialRegression() = default;
    virtual ~PolynomialRegression() = default;

    // Fits c0 + c1*x + ... + c_order*x^order to the points (x[j], y[j]) and
    // replaces coefficients by the order + 1 values c0 .. c_order, lowest
    // power first.
    //
    // Throws std::runtime_error "The size of x & y arrays are different" when
    // the lengths differ, else "The size of x or y arrays is 0" when both are
    // empty. Returns false and leaves coefficients untouched when the fit has
    // no unique solution: a negative order, fewer distinct x values than
    // order + 1, a zero pivot, or a result that is not finite.
    bool fit(const std::vector<TYPE> &x, const std::vector<TYPE> &y, const int &order, std::vector<TYPE> &coefficients);
};

extern template class PolynomialRegression<double>;
