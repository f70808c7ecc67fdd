package com.kivo.Interface;

/** Stands in for the ad SDK's callback interface: the one method it reports results through. */
public interface NativeCallback {
  void onResult(int adState);
}
