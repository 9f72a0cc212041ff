#pragma once
// Placement of one drawable thing: orientation, position and scale, and the
// matrix composed from them for glMultMatrixf.
//
// composedMatrix = T(translation) . S(scale) . R(rotation): a model point is
// rotated, then scaled along the world axes, then moved. It is recomputed by
// every operation that changes the placement. Angles are in degrees.

#include "KesMatrix.h"
#include "KesVector.h"

class KesTransform {
public:
    KesMatrix rotationMatrix;  // rotations only: no translation, bottom row (0, 0, 0, 1)
    float composedMatrix[16];
    KesVector translationVector;
    KesVector scaleVector;

    KesTransform();
    // Placement records: position, then angle (degrees), then axis; the axis
    // is used as given.
    explicit KesTransform(const float placement[7]);
    KesTransform(const float position[3], const float angleAxis[4]);
    explicit KesTransform(const int placement[7]);
    KesTransform(const int position[3], const int angleAxis[4]);
    // Copies the matrices and the components of translation and scale.
    KesTransform(const KesTransform& other);
    KesTransform& operator=(const KesTransform& other);

    void translate(float x, float y, float z);
    void translate(KesVector v);
    void translate(const float v[3]);
    void setTranslation(const float p[3]);
    void setTranslation(float x, float y, float z);
    void setTranslation(KesVector p);
    void setScale(float f);
    void scaleBy(float f);

    // About the object's own axes; an angle of exactly 0 changes nothing.
    void rotateX(float degrees);
    void rotateY(float degrees);
    void rotateZ(float degrees);
    // About the fixed world axes.
    void rotateWorldX(float degrees);
    void rotateWorldY(float degrees);
    void rotateWorldZ(float degrees);

    // Rebuilds the orientation so that the own x axis points along heading,
    // then rolls about it by 90 degrees (or by roll).
    void alignTo(KesVector heading);
    void alignTo(KesVector heading, float roll);

    // Translation from the record's position; its rotation is applied about
    // the fixed axes on top of the current orientation.
    void place(const float placement[7]);

    void update();
    void updateWithoutTranslation();  // composed translation from the rotation alone

    void multMatrix() const;  // glMultMatrixf(composedMatrix)
    float* glMatrix();
    const float* glMatrix() const;
    KesVector getTranslation() const;
    KesVector* translation();
    const KesVector* translation() const;
    KesMatrix* rotation();
    const KesMatrix* rotation() const;
    KesMatrix* rotationData(int ignored = 0);
    KesVector* scale();
    const KesVector* scale() const;
    float scaleX() const;
    void transformPoint(float p[3]) const;  // p = composed . (p, 1)
    void applyTo(KesMatrix& q) const;  // q = q . composed

private:
    void rotateAboutOwnAxis(const float axis[3], float degrees);
    void rotateAboutWorldAxis(const float axis[3], float degrees);
    void setRotationFromRecord(const float angleAxis[4]);
};
