#ifndef BODYCATALOGUE_H
#define BODYCATALOGUE_H

// The figures of every drawn body, one row each, in one table (BodyCatalogue.cpp): the data the
// overlay prints, the period that sets the orbital speed, and how large and how finely each
// sphere is drawn. A body's class takes its row whole as it is built.
class BodyCatalogue
{
public:
    // One figure of a row. It has no default, so a row that leaves a figure out does not
    // compile, where a plain number would quietly read 0 (and an orbiting body would divide its
    // step by a period of 0).
    template <typename T>
    class Figure
    {
    public:
        constexpr Figure(T value) : tValue(value) {}
        constexpr operator T() const { return tValue; }

    private:
        T tValue;
    };

    struct Row
    {
        Figure<float> fSize;           // display radius [scene units], not to the orbits' scale
        Figure<int> iSlices;           // slices and stacks of the sphere
        Figure<float> fSpinSpeed;      // [degrees per step]
        Figure<float> fInclination;    // tilt of the orbit about the X axis [degrees], the path's too
        Figure<double> dAphelion;      // [AU], shown only, as are the next ones but the period
        Figure<double> dDistance;      // from the body circled [AU]; the orbit radius is 1000 times this
        Figure<double> dEccentricity;  // shown only: orbits are circles
        Figure<double> dMass;          // [Earth masses], shown only
        Figure<double> dObliquity;     // [degrees], shown only: the sphere is not tilted
        Figure<double> dOrbitalPeriod; // [days]; sets the orbital angular speed, 0 for no orbit
        Figure<double> dOrbitalSpeed;  // [km/s], shown only
        Figure<double> dPerihelion;    // [AU], shown only
        Figure<double> dRadius;        // [km], shown only
        Figure<double> dSemiMajorAxis; // [AU], shown only
    };

    static const Row sun;
    static const Row mercury;
    static const Row venus;
    static const Row earth;
    static const Row mars;
    static const Row jupiter;
    static const Row saturn;
    static const Row uranus;
    static const Row neptune;
    static const Row pluto;
    static const Row moon;
    static const Row sky;
};

#endif
